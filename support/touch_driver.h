#pragma once
// Plays the on-screen controls as fingers would: touches go into the runtime's input model at pixel places
// taken from the controls' rectangles, so the event system, the ignore-zones and the look pad see real
// fingers. It never writes a component's fields. Calls queue touches for the next frame.
#include "platform/engine/math.h"
#include "platform/engine/runtime.h"
#include "platform/media/input_state.h"
#include "platform/ui/rect_transform.h"

namespace kora {

class TouchDriver {
  public:
    // Without a runtime the fingers go to whichever runtime is current at each call (a driver that lives in
    // a component of the runtime it plays).
    TouchDriver() = default;
    explicit TouchDriver(Runtime& runtime);

    static Vector2 Centre(const RectTransform& rect);

    void Down(int finger, Vector2 at);
    void MoveTo(int finger, Vector2 at);
    void Up(int finger);

    // The stick: the finger goes down on the background's centre; Steer moves it to the place that reads as
    // `input` (x sideways, y forward, each -1..1; beyond the edge for larger values).
    void GrabStick(int finger, const RectTransform& background);
    void Steer(int finger, const RectTransform& background, Vector2 input);

    // The look finger: moved by the pixels that turn the view by (yaw, pitch) degrees this frame, given the
    // look sensitivity and frame time. Pitch up is positive.
    void Look(int finger, float yawDegrees, float pitchDegrees, float sensitivity, float frameTime);
    // Where Look would move the finger, without moving it.
    Vector2 LookTarget(int finger, float yawDegrees, float pitchDegrees, float sensitivity,
                       float frameTime) const;

    // A held button: down on its centre, later Up.
    void Press(int finger, const RectTransform& button) { Down(finger, Centre(button)); }

    Vector2 position(int finger) const { return positions_[static_cast<size_t>(finger)]; }

  private:
    InputState& input();

    Runtime* runtime_ = nullptr;
    Vector2 positions_[InputState::kMaxTouches];
};

}  // namespace kora
