/*
 * Runs up to four timed rotations on one transform. Begin fills a slot with start, end and rate;
 * Advance moves each active tip on and writes its rotation in the order they began, and frees
 * finished slots.
 */
#include "player/landing_tips.h"

#include <algorithm>
#include <utility>

#include "platform/engine/transform.h"

namespace kora {

void LandingTips::Begin(Quaternion from, Quaternion turn, float seconds) {
    // Takes the first free slot; if the loop finds none, slot ends on the lowest order number, the
    // oldest tip.
    Tip* slot = &tips_[0];
    for (Tip& tip : tips_) {
        if (!tip.active) {
            slot = &tip;
            break;
        }
        if (tip.order < slot->order) slot = &tip;
    }
    slot->from = from;
    slot->to = from * turn;
    slot->t = 0;
    // A zero time ends the tip on its first frame, at its end rotation.
    slot->rate = seconds > 0 ? 1 / seconds : 1e9f;
    slot->order = next_++;
    slot->active = true;
}

bool LandingTips::Advance(Transform& target, float dt) {
    // Oldest first, so the newest writes last.
    std::array<Tip*, 4> order{};
    size_t n = 0;
    for (Tip& tip : tips_)
        if (tip.active) order[n++] = &tip;
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i; j > 0 && order[j]->order < order[j - 1]->order; --j)
            std::swap(order[j], order[j - 1]);
    bool ran = false;
    for (size_t i = 0; i < n; ++i) {
        Tip& tip = *order[i];
        // A finished tip is freed one call after its last write, without writing again, so that
        // last frame still counts as running.
        if (tip.t >= 1) {
            tip.active = false;
            continue;
        }
        tip.t += dt * tip.rate;
        target.SetLocalRotation(Quaternion::Slerp(tip.from, tip.to, tip.t));
        ran = true;
    }
    return ran;
}

bool LandingTips::running() const {
    return std::any_of(tips_.begin(), tips_.end(), [](const Tip& t) { return t.active; });
}

}  // namespace kora
