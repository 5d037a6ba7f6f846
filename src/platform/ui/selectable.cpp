/*
 * Derives the state on request from the interactable conditions and two pointer counters, then
 * maps it to a trigger name. Counting lets several pointers overlap: the control stays pressed
 * until the last one lifts.
 */
#include "platform/ui/selectable.h"

#include "platform/engine/game_object.h"
#include "platform/ui/canvas_group.h"

namespace kora {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Resolve(gameObject()).interactable;
}

Selectable::State Selectable::currentState() const {
    // The order sets precedence: a disabled control reports Disabled even while held, and a press
    // hides the highlight.
    if (!IsInteractable()) return State::Disabled;
    if (pressedBy_ > 0) return State::Pressed;
    if (hoveredBy_ > 0) return State::Highlighted;
    return State::Normal;
}

const std::string& Selectable::currentTrigger() const {
    switch (currentState()) {
        case State::Highlighted:
            return highlightedTrigger;
        case State::Pressed:
            return pressedTrigger;
        case State::Disabled:
            return disabledTrigger;
        case State::Normal:
            break;
    }
    return normalTrigger;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    ++pressedBy_;
}
void Selectable::OnPointerUp(const PointerEventData&) {
    // Stops an unmatched up from making the count negative, which would hide the next press.
    if (pressedBy_ > 0) --pressedBy_;
}
void Selectable::OnPointerEnter(const PointerEventData&) {
    ++hoveredBy_;
}
void Selectable::OnPointerExit(const PointerEventData&) {
    if (hoveredBy_ > 0) --hoveredBy_;
}

}  // namespace kora
