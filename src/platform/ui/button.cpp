/*
 * Sends pointer clicks through Press(), so both ways in share one interactable check and a refused
 * click leaves onClick uninvoked.
 */
#include "platform/ui/button.h"

#include "platform/engine/component_registry.h"

namespace kora {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

KORA_COMPONENT(Button) {
    d.Field("interactable", &Button::interactable);
    d.Field("onClick", &Button::onClick);
}

}  // namespace kora
