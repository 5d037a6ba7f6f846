/*
 * Counts pressing pointers so that overlapping presses raise one down event and one up event.
 */
#include "platform/ui/pointer_trigger.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(PointerTrigger) {
    d.Field("onPointerDown", &PointerTrigger::onPointerDown);
    d.Field("onPointerUp", &PointerTrigger::onPointerUp);
}

void PointerTrigger::OnPointerDown(const PointerEventData&) {
    if (held_++ == 0) onPointerDown.Invoke();
}

void PointerTrigger::OnPointerUp(const PointerEventData&) {
    // An up without a counted down is ignored, which keeps held_ from going negative.
    if (held_ == 0) return;
    if (--held_ == 0) onPointerUp.Invoke();
}

}  // namespace kora
