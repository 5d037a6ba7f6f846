#pragma once
// SDL device events into the input model (internal to the render library). Fingers become touches with
// small ids (SDL's own ids are arbitrary numbers), pixel positions with the origin bottom-left; the mouse is
// the pointer and, with touch emulation, also finger 0; keys map to KeyCode.

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/engine/math.h"
#include "platform/media/key_code.h"

namespace kora {
class InputState;
}

namespace kora::render {

class SdlInput {
  public:
    bool touchMouse = false;

    // `scale` turns window coordinates into drawable pixels; `width` and `height` are the drawable's.
    void Handle(const SDL_Event& event, InputState& input, float scale, int width, int height);
    // Lifts every finger and the emulated one (focus lost, window closed).
    void ReleaseAll(InputState& input);

    static KeyCode MapKey(SDL_Keycode key);

  private:
    static constexpr int kSlots = 10;
    int SlotOf(SDL_FingerID finger) const;
    int FreeSlot() const;

    std::array<SDL_FingerID, kSlots> fingers_{};
    std::array<bool, kSlots> used_{};
    bool mouseFinger_ = false;  // finger 0 held by the mouse
    Vector2 mouse_;
};

}  // namespace kora::render
