#pragma once
// The input service of a runtime: owns its InputState and applies queued events at the start of each frame.
// Get one with `runtime.Service<InputSystem>()` (or InputSystem::Get() for the current runtime).

#include "platform/engine/runtime_system.h"
#include "platform/media/input_state.h"

namespace kora {

class InputSystem : public RuntimeSystem {
  public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem& Get();

    InputState& state() { return state_; }
    const InputState& state() const { return state_; }

    void OnBeginFrame() override;
    // Before the UI event system, which reads this frame's pointers.
    int SystemOrder() const override { return -100; }

  private:
    InputState state_;
    double lastFrame_ = 0;
};

}  // namespace kora
