/*
 * Translates SDL events into calls on an InputState. Handle is fed one event at a time and keeps a
 * table that gives each SDL finger a small slot number from its press to its release, plus the
 * last mouse position in bottom-left pixels. With touchMouse on, the left button also drives touch
 * 0, which FreeSlot then withholds from real fingers. ReleaseAll cancels the touches still held
 * and empties the table, so a release arriving later finds no slot and is ignored.
 */
#include "platform/render/sdl_input.h"

#include "platform/media/input_state.h"

namespace kora::render {

// Letters, digits and function keys are mapped by their distance from the first of the range,
// which relies on KeyCode using character values for letters and digits and keeping F1 to F12
// consecutive. SDLK_c is 2 past SDLK_a and gives 'c'. Keys without a match give None, which Handle
// drops.
KeyCode SdlInput::MapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>('a' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back button
            return KeyCode::Escape;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        default:
            return KeyCode::None;
    }
}

// The used flag has to be checked along with the id, because a freed slot keeps its old finger id.
// Returns -1 for a finger that is not tracked.
int SdlInput::SlotOf(SDL_FingerID finger) const {
    for (int i = 0; i < kSlots; ++i)
        if (used_[i] && fingers_[i] == finger) return i;
    return -1;
}

// Hands out the lowest free number, so ids stay small as fingers come and go. With touchMouse on,
// slots 1 to 9 remain for fingers; -1 means all are taken.
int SdlInput::FreeSlot() const {
    // Finger 0 stays free for the mouse while it emulates a touch.
    for (int i = touchMouse ? 1 : 0; i < kSlots; ++i)
        if (!used_[i]) return i;
    return -1;
}

void SdlInput::Handle(const SDL_Event& e, InputState& input, float scale, int width, int height) {
    const auto pixel = [&](float x, float y) {
        // SDL counts y downwards in window units. With scale 2 and a drawable height of 1600, y =
        // 100 becomes 1600 - 200 = 1400.
        return Vector2(x * scale, static_cast<float>(height) - y * scale);
    };
    switch (e.type) {
        case SDL_FINGERDOWN: {
            // A finger id seen again without its end is the device's repeat; the input model restarts it.
            int slot = SlotOf(e.tfinger.fingerId);
            if (slot < 0) slot = FreeSlot();
            if (slot < 0) return;  // more fingers than the model tracks: the extra one is ignored
            used_[slot] = true;
            fingers_[slot] = e.tfinger.fingerId;
            // Finger positions arrive as fractions of the window, so they are multiplied by the
            // drawable size and do not use `scale`. At height 800, y = 0.25 becomes 600.
            input.TouchBegin(slot, Vector2(e.tfinger.x * width, (1.0f - e.tfinger.y) * height));
            return;
        }
        case SDL_FINGERMOTION: {
            const int slot = SlotOf(e.tfinger.fingerId);
            // A finger that found no free slot on its press has no entry here, and its motion is
            // dropped.
            if (slot >= 0) input.TouchMove(slot, Vector2(e.tfinger.x * width, (1.0f - e.tfinger.y) * height));
            return;
        }
        case SDL_FINGERUP: {
            const int slot = SlotOf(e.tfinger.fingerId);
            if (slot < 0) return;
            // Moves the touch to where the finger was lifted before ending it, since the end call
            // carries no position.
            input.TouchMove(slot, Vector2(e.tfinger.x * width, (1.0f - e.tfinger.y) * height));
            input.TouchEnd(slot);
            used_[slot] = false;
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
            if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
                // A locked cursor stays put; its motion still reaches the pointer delta.
                const Vector2 moved = mouse_ + Vector2(e.motion.xrel * scale, -e.motion.yrel * scale);
                mouse_ = Vector2(Mathf::Clamp(moved.x, 0.0f, static_cast<float>(width)),
                                 Mathf::Clamp(moved.y, 0.0f, static_cast<float>(height)));
            } else {
                mouse_ = pixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            }
            input.PointerMove(mouse_);
            // The emulated touch follows the mouse only while the left button holds it; plain
            // hovering moves just the pointer.
            if (mouseFinger_) input.TouchMove(0, mouse_);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // SDL numbers the middle button before the right one, while the input model gets 0 for
            // left, 1 for right and 2 for middle. Other buttons stay at -1 and are ignored.
            int button = -1;
            if (e.button.button == SDL_BUTTON_LEFT) button = 0;
            if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
            if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
            if (button < 0) return;
            // While the cursor is locked the position built up from motion is kept. Otherwise the
            // pointer is moved first, so that the press or release counts at the place of the
            // click.
            if (SDL_GetRelativeMouseMode() != SDL_TRUE) {
                mouse_ = pixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                input.PointerMove(mouse_);
            }
            if (down) {
                input.PointerButtonDown(button);
            } else {
                input.PointerButtonUp(button);
            }
            if (button == 0 && touchMouse) {
                // mouseFinger_ pairs each begin with one end: a release that comes after
                // ReleaseAll has cleared the flag does not end the touch again.
                if (down && !mouseFinger_) {
                    input.TouchBegin(0, mouse_);
                    mouseFinger_ = true;
                } else if (!down && mouseFinger_) {
                    input.TouchEnd(0);
                    mouseFinger_ = false;
                }
            }
            return;
        }
        case SDL_MOUSEWHEEL:
            input.Scroll(Vector2(e.wheel.preciseX, e.wheel.preciseY));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's auto-repeat is dropped, so a held key reports one press.
            if (e.key.repeat != 0) return;
            const KeyCode key = MapKey(e.key.keysym.sym);
            if (key == KeyCode::None) return;
            if (e.type == SDL_KEYDOWN) {
                input.KeyDown(key);
            } else {
                input.KeyUp(key);
            }
            return;
        }
        default:
            return;
    }
}

// Touches are cancelled and not ended, so the input model is told of an interruption and not of a
// finger lifted on purpose.
void SdlInput::ReleaseAll(InputState& input) {
    for (int i = 0; i < kSlots; ++i) {
        if (!used_[i]) continue;
        input.TouchCancel(i);
        used_[i] = false;
    }
    // The mouse's touch 0 is not marked in used_, so the loop above does not reach it.
    if (mouseFinger_) {
        input.TouchCancel(0);
        mouseFinger_ = false;
    }
}

}  // namespace kora::render
