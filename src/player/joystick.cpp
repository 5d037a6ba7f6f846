/*
 * Turns one finger's screen position into a movement vector and a knob offset. A press claims the
 * stick by storing its pointer id, drags with that id steer it, and the matching release frees it
 * and zeroes the input. Steer does the mapping for both press and drag, while Fade tints
 * background and knob together.
 */
#include "player/joystick.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"

namespace kora {

KORA_COMPONENT(gx_Joystick) {
    d.Field("SmoothReturn", &gx_Joystick::SmoothReturn);
    d.Field("EdgeWidth", &gx_Joystick::EdgeWidth);
    d.Field("NormalColor", &gx_Joystick::NormalColor);
    d.Field("PressColor", &gx_Joystick::PressColor);
    d.Field("Duration", &gx_Joystick::Duration);
    d.Field("StickRect", &gx_Joystick::StickRect);
}

void gx_Joystick::Start() {
    RectTransform* stick = StickRect.get();
    if (stick == nullptr) {
        Debug::LogError("Please add the stick for joystick work!.");
        // Without a knob the component turns itself off, and the images stay unset.
        SetEnabled(false);
        return;
    }
    backImage = GetComponent<Image>();
    stickImage = stick->GetComponent<Image>();
    Fade(NormalColor, 0.1f);
}

void gx_Joystick::OnPointerDown(const PointerEventData& e) {
    // The first finger keeps the stick; a second press is ignored until lastId is free again.
    if (lastId != kFree) return;
    lastId = e.pointerId;
    Steer(e.position);
    Fade(PressColor, Duration);
}

void gx_Joystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId != lastId) return;
    Steer(e.position);
}

void gx_Joystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != lastId) return;
    lastId = kFree;
    if (RectTransform* stick = StickRect.get()) stick->anchoredPosition = Vector2::zero;
    _inputVector = Vector3::zero;
    Fade(NormalColor, Duration);
}

void gx_Joystick::Steer(Vector2 screenPoint) {
    auto* back = GetComponent<RectTransform>();
    if (back == nullptr) return;
    const Vector2 size = back->size();
    // An empty background would make the divisions below fail.
    if (size.x <= 0 || size.y <= 0) return;
    Vector2 p;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*back, screenPoint, p);
    p.x /= size.x;
    p.y /= size.y;
    // On a background 200 wide, local x = 150 becomes 0.75, then 0.5; with EdgeWidth 0.5 the knob
    // sits 50 units from its anchor.
    Vector3 input(2 * p.x - 1, 0, 2 * p.y - 1);
    // A corner (1, 1) shrinks to about (0.71, 0.71), so diagonals are no faster than straight
    // moves.
    if (input.magnitude() > 1) input = input.normalized();
    _inputVector = input;
    if (RectTransform* stick = StickRect.get())
        stick->anchoredPosition = Vector2(input.x * size.x * EdgeWidth, input.z * size.y * EdgeWidth);
}

void gx_Joystick::Fade(Color color, float duration) {
    if (Image* back = backImage.get()) back->CrossFadeColor(color, duration, true);
    if (Image* stick = stickImage.get()) stick->CrossFadeColor(color, duration, true);
}

}  // namespace kora
