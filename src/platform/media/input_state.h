#pragma once
// The input of one client as plain data: keys, pointer, touches, named axes and the cursor lock. Devices,
// tests and scripted players inject events at any time; they are applied in arrival order at the start of
// the next frame, so every event is seen by exactly one frame and a press and release between two frames
// still reads as a press. Positions are screen pixels, origin bottom-left, y up.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/media/axis_settings.h"
#include "platform/media/key_code.h"
#include "platform/media/touch.h"

namespace kora {

// One frame's pointer change, for UI routing: a finger by its id, or the mouse (kMousePointerId, button 0).
struct PointerSample {
    enum class Kind : uint8_t { Down, Move, Up, Cancel };
    int pointerId = 0;
    Kind kind = Kind::Down;
    Vector2 position;
};

class InputState {
  public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kPointerButtons = 3;
    // Pointer id that the mouse pointer uses in pointer events; fingers use their finger id (>= 0).
    static constexpr int kMousePointerId = -1;

    InputState();

    // Injection.
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void TouchBegin(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchEnd(int fingerId);
    void TouchCancel(int fingerId);
    void PointerMove(Vector2 position);
    void PointerButtonDown(int button);
    void PointerButtonUp(int button);
    void Scroll(Vector2 delta);
    // A scripted player drives an axis directly; the value holds until cleared.
    void SetAxisOverride(std::string_view axis, float value);
    void ClearAxisOverride(std::string_view axis);

    // Applies the queued events; `now` is the clock for tap counting, `dt` the frame's unscaled duration.
    void BeginFrame(double now, float dt);

    // Keys.
    bool GetKey(KeyCode key) const { return Flag(key, kHeld); }
    bool GetKeyDown(KeyCode key) const { return Flag(key, kDown); }
    bool GetKeyUp(KeyCode key) const { return Flag(key, kUp); }
    // A key, pointer button or finger is held / went down this frame. Fingers count so that touch-only
    // players read as active to idle checks.
    bool anyKey() const { return heldCount_ > 0 || touchCount_ > 0; }
    bool anyKeyDown() const { return anyDown_; }

    // Touches of this frame, in the order the fingers went down.
    int touchCount() const { return touchCount_; }
    const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
    std::span<const Touch> touches() const { return {touches_.data(), static_cast<size_t>(touchCount_)}; }
    const Touch* FindTouch(int fingerId) const;

    // This frame's pointer changes: fingers in touch order (a still finger gives none), then the mouse
    // (move, then press, then release). Appends to `out`.
    void GetPointerSamples(std::vector<PointerSample>& out) const;

    // Pointer.
    Vector2 pointerPosition() const { return pointer_; }
    Vector2 pointerDelta() const { return pointerDelta_; }
    Vector2 scrollDelta() const { return scroll_; }
    bool GetPointerButton(int button) const;
    bool GetPointerButtonDown(int button) const;
    bool GetPointerButtonUp(int button) const;

    // Axes. Unknown names read 0.
    float GetAxis(std::string_view axis) const;
    float GetAxisRaw(std::string_view axis) const;
    bool HasAxis(std::string_view axis) const { return FindAxis(axis) != nullptr; }
    // Adds the axis or replaces the one of that name.
    void ConfigureAxis(AxisSettings settings);
    bool SetAxisSensitivity(std::string_view axis, float sensitivity);
    float AxisSensitivity(std::string_view axis) const;

    // Cursor.
    CursorLockMode lockState() const { return lockState_; }
    void SetLockState(CursorLockMode mode) { lockState_ = mode; }
    bool cursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

    // Taps closer than this in time and distance count as one multi-tap.
    float tapInterval = 0.3f;
    float tapRadius = 40.0f;

  private:
    enum : uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
    enum class EventKind : uint8_t {
        KeyDown,
        KeyUp,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        PointerMove,
        ButtonDown,
        ButtonUp,
        Scroll
    };
    struct Event {
        EventKind kind;
        int id;  // key code, finger id or button
        Vector2 value;
    };
    struct Axis {
        AxisSettings settings;
        float value = 0;
        float raw = 0;
        std::optional<float> override;
    };

    bool Flag(KeyCode key, uint8_t bit) const;
    Axis* FindAxis(std::string_view name);
    const Axis* FindAxis(std::string_view name) const;
    // False when the event must wait for the next frame (a finger that already ended this frame).
    bool Apply(const Event& e, double now);
    bool Lifted(size_t index) const;
    void EndTouch(size_t index, TouchPhase end, double now);
    void Press(uint8_t& flags);
    void Release(uint8_t& flags);
    Touch* FindTouchMutable(int fingerId);
    void UpdateAxes(float dt);

    std::array<uint8_t, kKeyCodeCount> keys_{};
    std::array<uint8_t, kPointerButtons> buttons_{};
    int heldCount_ = 0;
    bool anyDown_ = false;

    std::array<Touch, kMaxTouches> touches_{};
    // A finger that began and ended between the same two frames: the end phase it reports next frame.
    std::array<TouchPhase, kMaxTouches> deferredEnd_{};
    std::array<bool, kMaxTouches> hasDeferredEnd_{};
    int touchCount_ = 0;
    double lastTapTime_ = -1e9;
    Vector2 lastTapPosition_;
    int lastTapCount_ = 0;

    Vector2 pointer_;
    Vector2 pointerDelta_;
    Vector2 scroll_;

    std::vector<Axis> axes_;
    std::vector<Event> pending_;
    std::vector<Event> carried_;
    CursorLockMode lockState_ = CursorLockMode::None;
    bool cursorVisible_ = true;
};

}  // namespace kora
