/*
 * Walks the body about by touch. Each Update keeps one finger on the stick at the current heading
 * and once a second checks how far the body got; too short a way taps jump and ends the heading
 * early. Without a body or a usable stick the finger is lifted, and the next good frame starts
 * again from the centre.
 */
#include "wander_driver.h"

#include <cmath>

#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/media/input_system.h"
#include "platform/ui/rect_transform.h"
#include "player/joystick.h"
#include "player/touch_helper.h"

namespace kora {

namespace {
// Two separate fingers, as the jump is tapped while the stick is held.
constexpr int kStickFinger = 8;
constexpr int kJumpFinger = 9;
constexpr float kStuckDistance = 0.3f;  // metres in a second that count as stuck

InputState& Input() {
    return Runtime::Get().Service<InputSystem>().state();
}

Vector2 Centre(const RectTransform& rect) {
    const Rect r = rect.worldRect();
    return Vector2(r.x + r.width / 2, r.y + r.height / 2);
}

RectTransform* Control(const char* name) {
    gx_TouchHelper* hub = gx_TouchHelper::Instance();
    if (hub == nullptr) return nullptr;
    Transform* t = hub->transform().root().Find(name);
    return t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void WanderDriver::Update(GameObject* player) {
    // Done before the early return, so the jump is released even when the body has died since.
    if (jumpHeld_) {
        Input().TouchEnd(kJumpFinger);
        jumpHeld_ = false;
    }
    gx_Joystick* stick = FindObjectOfType<gx_Joystick>();
    RectTransform* back = stick != nullptr ? stick->GetComponent<RectTransform>() : nullptr;
    if (player == nullptr || back == nullptr || !stick->isActiveAndEnabled()) {
        Lift();
        return;
    }
    const float now = Time::time();
    if (!stickHeld_) {
        Input().TouchBegin(kStickFinger, Centre(*back));
        stickHeld_ = true;
        // The first check comes a full second after the grab, measured from where the body stands
        // now.
        checkAt_ = now + 1;
        checkFrom_ = player->transform().position();
        return;
    }
    if (now >= nextTurn_) {
        const float angle = Random::Range(0.0f, 6.2831853f);
        const float reach = Random::Range(0.5f, 1.0f);  // beyond 0.8 forward runs
        // Sine goes to x and cosine to y, so angle 0 is straight ahead.
        heading_ = Vector2(std::sin(angle) * reach, std::cos(angle) * reach);
        nextTurn_ = now + Random::Range(2.0f, 5.0f);
    }
    const Rect r = back->worldRect();
    // Maps -1..1 onto the stick's rectangle: with x 100 and width 200, a heading of 0.5 lands at
    // 250.
    Input().TouchMove(kStickFinger,
                      Vector2(r.x + (heading_.x + 1) / 2 * r.width, r.y + (heading_.y + 1) / 2 * r.height));
    if (now >= checkAt_) {
        const Vector3 p = player->transform().position();
        const Vector3 d = p - checkFrom_;
        // Height is left out, so jumping on the spot still counts as stuck.
        if (Vector2(d.x, d.z).magnitude() < kStuckDistance) {
            if (RectTransform* jump = Control("Jump")) {
                Input().TouchBegin(kJumpFinger, Centre(*jump));
                jumpHeld_ = true;
            }
            nextTurn_ = now;  // and try another way
        }
        checkAt_ = now + 1;
        checkFrom_ = p;
    }
}

void WanderDriver::Lift() {
    if (!stickHeld_) return;
    Input().TouchEnd(kStickFinger);
    stickHeld_ = false;
}

}  // namespace kora
