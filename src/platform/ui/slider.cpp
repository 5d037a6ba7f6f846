/*
 * Turns pointer positions and writes from code into the slider's value. A press or drag becomes a
 * fraction along the control's world rectangle, then a value between the limits, and goes through
 * Constrain before it is stored. SetValue notifies listeners only when the stored value changes,
 * while SetValueWithoutNotify and Awake store it silently.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/ui/rect_transform.h"

namespace kora {

float Slider::Constrain(float v) const {
    // NaN must not be stored: it differs even from itself, so the equality test in SetValue would
    // let every write through.
    if (!std::isfinite(v)) v = minValue;
    // Limits may be authored in reverse: minValue 10 and maxValue 0 still clamp to 0..10.
    const float lo = Mathf::Min(minValue, maxValue), hi = Mathf::Max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = Mathf::Round(v);
    return v;
}

void Slider::SetValue(float v) {
    v = Constrain(v);
    // Also ends the recursion when a listener writes the same value back.
    if (v == value) return;
    value = v;
    onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Constrain(v);
}

void Slider::SetMinValue(float v) {
    minValue = v;
    SetValue(value);
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    // Applies the new limit to the current value: lowering maxValue to 5 with value 8 stores 5 and
    // notifies.
    SetValue(value);
}

float Slider::normalizedValue() const {
    return Mathf::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Mathf::Lerp(minValue, maxValue, t));
}

void Slider::Awake() {
    value = Constrain(value);
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    if (!IsInteractable()) return;
    const auto* rt = GetComponent<RectTransform>();
    if (rt == nullptr) return;
    const Rect r = rt->worldRect();
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight:
            t = r.width > 0 ? (screenPoint.x - r.x) / r.width : 0;
            break;
        case Direction::RightToLeft:
            // With r.x 100 and width 200, a pointer at 150 gives 0.25 left to right and 0.75 here.
            // An empty rectangle gives 0 instead of dividing by zero.
            t = r.width > 0 ? 1 - (screenPoint.x - r.x) / r.width : 0;
            break;
        case Direction::BottomToTop:
            t = r.height > 0 ? (screenPoint.y - r.y) / r.height : 0;
            break;
        case Direction::TopToBottom:
            t = r.height > 0 ? 1 - (screenPoint.y - r.y) / r.height : 0;
            break;
    }
    // A drag may run past the rectangle, so the fraction is held at the nearer end.
    SetNormalizedValue(Mathf::Clamp01(t));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    SetFromPointer(e.position);
}

KORA_COMPONENT(Slider) {
    d.Field("interactable", &Slider::interactable);
    d.Field("minValue", &Slider::minValue);
    d.Field("maxValue", &Slider::maxValue);
    d.Field("wholeNumbers", &Slider::wholeNumbers);
    d.Field("value", &Slider::value);
    d.Field("direction", &Slider::direction);
    d.Field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace kora
