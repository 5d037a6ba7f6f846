#include "modes/action_button.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/runtime.h"
#include "platform/media/input.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_ActionButton) {}
KORA_UI_METHOD(gx_ActionButton, SetActionDown);

namespace {

struct ActionState {
    bool down = false;
};

ActionState& State() {
    return Runtime::Get().Service<ActionState>();
}

}  // namespace

bool gx_ActionButton::IsHeld() {
    return Input::GetKey("e") || State().down;
}

void gx_ActionButton::SetActionDown(bool down) {
    State().down = down;
}

void gx_ActionButton::OnDisable() {
    // A hidden button is not held: a finger lifted over nothing would otherwise hold it for ever.
    State().down = false;
}

}  // namespace kora
