/*
 * Fetches the current InputSystem's state, which the static input calls read.
 */
#include "platform/media/input.h"

#include "platform/media/input_system.h"

namespace kora {

InputState& Input::state() {
    return InputSystem::Get().state();
}

}  // namespace kora
