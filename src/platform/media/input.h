#pragma once
// Static facade over the current runtime's input, as game code reads it:
//   if (Input::GetKeyDown(KeyCode::Space)) ...;  float h = Input::GetAxis("Horizontal");
//   for (const Touch& t : Input::touches()) ...
// Tests and scripted players inject through Input::state() (see InputState).

#include <span>
#include <string_view>

#include "platform/media/input_state.h"

namespace kora {

class Input {
  public:
    static InputState& state();

    static bool GetKey(KeyCode key) { return state().GetKey(key); }
    static bool GetKeyDown(KeyCode key) { return state().GetKeyDown(key); }
    static bool GetKeyUp(KeyCode key) { return state().GetKeyUp(key); }
    // By name ("space", "a", "left shift"); unknown names are never pressed.
    static bool GetKey(std::string_view name) { return GetKey(KeyCodeFromName(name)); }
    static bool GetKeyDown(std::string_view name) { return GetKeyDown(KeyCodeFromName(name)); }
    static bool GetKeyUp(std::string_view name) { return GetKeyUp(KeyCodeFromName(name)); }
    static bool anyKey() { return state().anyKey(); }
    static bool anyKeyDown() { return state().anyKeyDown(); }

    static float GetAxis(std::string_view axis) { return state().GetAxis(axis); }
    static float GetAxisRaw(std::string_view axis) { return state().GetAxisRaw(axis); }

    static int touchCount() { return state().touchCount(); }
    static const Touch& GetTouch(int index) { return state().GetTouch(index); }
    static std::span<const Touch> touches() { return state().touches(); }
    static bool touchSupported() { return true; }

    static Vector3 mousePosition() { return Vector3(state().pointerPosition()); }
    static Vector2 mouseScrollDelta() { return state().scrollDelta(); }
    static bool GetMouseButton(int button) { return state().GetPointerButton(button); }
    static bool GetMouseButtonDown(int button) { return state().GetPointerButtonDown(button); }
    static bool GetMouseButtonUp(int button) { return state().GetPointerButtonUp(button); }
};

class Cursor {
  public:
    static CursorLockMode lockState() { return Input::state().lockState(); }
    static void SetLockState(CursorLockMode mode) { Input::state().SetLockState(mode); }
    static bool visible() { return Input::state().cursorVisible(); }
    static void SetVisible(bool visible) { Input::state().SetCursorVisible(visible); }
};

}  // namespace kora
