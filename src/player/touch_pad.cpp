#include "player/touch_pad.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"
#include "platform/media/input.h"
#include "player/touch_helper.h"

namespace kora {

KORA_COMPONENT(gx_TouchPad) {}

gx_TouchPad* gx_TouchPad::Instance() {
    return FindMatchInstance<gx_TouchPad>();
}

void gx_TouchPad::Update() {
    Refresh();
}

Vector2 gx_TouchPad::GetInput(float sensitivity) {
    Refresh();
    const float dt = Time::deltaTime();
    return Vector2(Horizontal * sensitivity * dt, Vertical * sensitivity * dt);
}

void gx_TouchPad::Refresh() {
    // The look finger is chosen once per frame, so the controller may read before or after this Update.
    if (readFrame_ == Time::frameCount()) return;
    readFrame_ = Time::frameCount();
    m_TouchID = gx_TouchHelper::GetUsableTouch();
    if (m_TouchID == -1) return;  // nobody looks: the last deltas stay
    const Touch* touch = Input::state().FindTouch(m_TouchID);
    if (touch == nullptr) return;
    m_Touch = *touch;
    if (touch->phase == TouchPhase::Moved) {
        Horizontal = touch->deltaPosition.x;
        Vertical = touch->deltaPosition.y;
    } else {
        Horizontal = 0;
        Vertical = 0;
    }
}

}  // namespace kora
