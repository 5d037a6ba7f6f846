/*
 * Holds the state of a climb for the movement controller: which point to glide to, whether a glide
 * is pending, and when the ladder was last left. The To methods choose a point and raise the
 * pending flag, GetCurrent turns the choice into a position, and CanUse applies the reuse delay.
 */
#include "player/ladder.h"

#include <string>

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace kora {

KORA_COMPONENT(gx_Ladder) {
    d.Field("Points", &gx_Ladder::Points);
    d.Field("TopCollider", &gx_Ladder::TopCollider);
    d.Field("BottomCollider", &gx_Ladder::BottomCollider);
}

void gx_Ladder::Awake() {
    if (Collider* top = TopCollider.get()) top->gameObject().SetName(std::string(TopColName));
    if (Collider* bottom = BottomCollider.get()) bottom->gameObject().SetName(std::string(BottomColName));
    if (Points.size() < 3)
        Debug::LogWarning("gx_Ladder '" + gameObject().name() +
                          "': needs three points (bottom, middle, top).");
}

void gx_Ladder::SetToTop() {
    // Starts the reuse delay, which ToMiddle and ToBottom leave alone.
    LastTime = Time::time();
    CurrentPoint = 2;
    hasPending_ = true;
}

void gx_Ladder::ToMiddle() {
    CurrentPoint = 1;
    hasPending_ = true;
}

void gx_Ladder::ToBottom() {
    CurrentPoint = 0;
    hasPending_ = true;
}

void gx_Ladder::JumpOut() {
    LastTime = Time::time();
}

Vector3 gx_Ladder::GetCurrent() const {
    size_t i = static_cast<size_t>(CurrentPoint);
    // Short lists and unset points fall through to the ladder's own position.
    if (CurrentPoint >= 0 && i < Points.size())
        if (Transform* p = Points[i].get()) return p->position();
    return transform().position();
}

bool gx_Ladder::CanUse() const {
    // Left at time 10, the ladder is usable again just after 11.5; the initial LastTime of -1000
    // makes a new one usable at once.
    return Time::time() - LastTime > kReuseDelay;
}

}  // namespace kora
