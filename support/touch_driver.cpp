/*
 * Turns control rectangles and wanted view turns into pixel positions and feeds them as touches to
 * the runtime's input state. Down and MoveTo also record each finger's last position, which
 * LookTarget builds on, so a finger goes down before it looks.
 */
#include "touch_driver.h"

#include "platform/media/input_system.h"

namespace kora {

TouchDriver::TouchDriver(Runtime& runtime) : runtime_(&runtime) {}

InputState& TouchDriver::input() {
    Runtime& runtime = runtime_ != nullptr ? *runtime_ : Runtime::Get();
    return runtime.Service<InputSystem>().state();
}

Vector2 TouchDriver::Centre(const RectTransform& rect) {
    const Rect r = rect.worldRect();
    return Vector2(r.x + r.width / 2, r.y + r.height / 2);
}

void TouchDriver::Down(int finger, Vector2 at) {
    positions_[finger] = at;
    input().TouchBegin(finger, at);
}

void TouchDriver::MoveTo(int finger, Vector2 at) {
    positions_[finger] = at;
    input().TouchMove(finger, at);
}

void TouchDriver::Up(int finger) {
    input().TouchEnd(finger);
}

void TouchDriver::GrabStick(int finger, const RectTransform& background) {
    Down(finger, Centre(background));
}

void TouchDriver::Steer(int finger, const RectTransform& background, Vector2 wanted) {
    const Rect r = background.worldRect();
    // Maps -1..1 linearly onto the rectangle, with 0 at the centre: 0.5 on a width of 200 lands
    // 150 pixels from r.x.
    MoveTo(finger, Vector2(r.x + (wanted.x + 1) / 2 * r.width, r.y + (wanted.y + 1) / 2 * r.height));
}

void TouchDriver::Look(int finger, float yawDegrees, float pitchDegrees, float sensitivity, float frameTime) {
    MoveTo(finger, LookTarget(finger, yawDegrees, pitchDegrees, sensitivity, frameTime));
}

Vector2 TouchDriver::LookTarget(int finger, float yawDegrees, float pitchDegrees, float sensitivity,
                                float frameTime) const {
    // Degrees turned per pixel, so neither factor may be zero: 5 * 0.02 gives 0.1, and 3 degrees
    // then take 30 pixels.
    const float perPixel = sensitivity * frameTime;
    return positions_[finger] + Vector2(yawDegrees / perPixel, pitchDegrees / perPixel);
}

}  // namespace kora
