/*
 * Flies a camera from the input axes: each frame updates the look angles, applies them as a
 * rotation, then moves along the resulting axes.
 */
#include "match/spectator_camera.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/input.h"

namespace kora {

KORA_COMPONENT(gx_SpectatorCamera) {
    d.Field("cameraSensitivity", &gx_SpectatorCamera::cameraSensitivity);
    d.Field("climbSpeed", &gx_SpectatorCamera::climbSpeed);
    d.Field("normalMoveSpeed", &gx_SpectatorCamera::normalMoveSpeed);
    d.Field("slowMoveFactor", &gx_SpectatorCamera::slowMoveFactor);
    d.Field("fastMoveFactor", &gx_SpectatorCamera::fastMoveFactor);
}

void gx_SpectatorCamera::OnUpdate() {
    const float dt = Time::deltaTime();
    rotationX += Input::GetAxis("Mouse X") * cameraSensitivity * dt;
    // Pitch stops at straight up and straight down, so the view cannot tip over; yaw is left to
    // accumulate.
    rotationY = std::clamp(rotationY + Input::GetAxis("Mouse Y") * cameraSensitivity * dt, -90.0f, 90.0f);
    Transform& t = transform();
    // Pitch is applied first and yaw then turns about the up axis, which keeps the horizon level.
    t.SetLocalRotation(Quaternion::AngleAxis(rotationX, Vector3::up) *
                       Quaternion::AngleAxis(rotationY, Vector3::left));
    // With the defaults, Shift gives 30 and Control 2.5; Shift wins if both are held. Climbing
    // uses its own speed, unaffected by either.
    float speed = normalMoveSpeed;
    if (Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift))
        speed *= fastMoveFactor;
    else if (Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl))
        speed *= slowMoveFactor;
    // Read after the rotation is set, so movement follows this frame's view direction.
    Vector3 position = t.position();
    position += t.forward() * (speed * Input::GetAxis("Vertical") * dt);
    position += t.right() * (speed * Input::GetAxis("Horizontal") * dt);
    if (Input::GetKey(KeyCode::Q)) position += Vector3::up * (climbSpeed * dt);
    if (Input::GetKey(KeyCode::E)) position -= Vector3::up * (climbSpeed * dt);
    t.SetPosition(position);
    if (Input::GetKeyDown(KeyCode::Space))
        Cursor::SetLockState(Cursor::lockState() == CursorLockMode::Locked ? CursorLockMode::None
                                                                           : CursorLockMode::Locked);
}

}  // namespace kora
