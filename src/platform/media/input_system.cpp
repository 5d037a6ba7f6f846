/*
 * Registers with the runtime for as long as the object lives and, at each frame start, passes
 * InputState the clock and the time since its last frame, never below zero.
 */
#include "platform/media/input_system.h"

#include "platform/engine/runtime.h"

namespace kora {

InputSystem::InputSystem() {
    Runtime::Get().AddSystem(this);
}

InputSystem::~InputSystem() {
    if (Runtime* r = Runtime::Current()) r->RemoveSystem(this);
}

InputSystem& InputSystem::Get() {
    return Runtime::Get().Service<InputSystem>();
}

void InputSystem::OnBeginFrame() {
    double now = Runtime::Get().time().realtimeSinceStartup;
    float dt = static_cast<float>(now - lastFrame_);
    lastFrame_ = now;
    state_.BeginFrame(now, dt > 0 ? dt : 0);
}

}  // namespace kora
