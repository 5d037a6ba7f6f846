/*
 * Follows a target through one shared reference: SetTarget chooses it and unlocks the orbit,
 * ZoomOut backs away from it, and OnUpdate circles it with the mouse. ChangeTarget and SpectPlayer
 * swap the reference while the orbit state stays as it was. The target can vanish at any time, so
 * it is fetched again through get() and tested before use. Awake must run before SetTarget,
 * because the player lookup goes through Manager.
 */
#include "hud/kill_cam.h"

#include "core/game_data.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/input.h"

namespace kora {

KORA_COMPONENT(gx_KillCam) {
    d.Field("distance", &gx_KillCam::distance);
    d.Field("distanceMax", &gx_KillCam::distanceMax);
    d.Field("distanceMin", &gx_KillCam::distanceMin);
    d.Field("xSpeed", &gx_KillCam::xSpeed);
    d.Field("yMaxLimit", &gx_KillCam::yMaxLimit);
    d.Field("yMinLimit", &gx_KillCam::yMinLimit);
    d.Field("ySpeed", &gx_KillCam::ySpeed);
}

void gx_KillCam::Awake() {
    gx_ManagedBehaviour::Awake();
    Manager = gx_GameManager::Instance();
    // Detached so that the former parent's movement no longer carries the camera; the code below
    // sets world positions.
    transform().SetParent(nullptr);
}

void gx_KillCam::Start() {
    // The dying player's damage handling names the target right after creating the camera.
    if (Transform* t = target.get()) {
        transform().LookAt(*t);
        StartSequence(ZoomOut());
    }
}

// Settles the target in two stages. The body passed as secureTarget is stored first, so when
// following is switched off or the killer can't be found, the camera still has something to look
// at, but canManipulate is left unset and the orbit does not start.
void gx_KillCam::SetTarget(net::Player view, DamageCause cause, const std::string& killer,
                           Transform* secureTarget) {
    View = view;
    Cause = cause;
    Killer = killer;
    if (secureTarget != nullptr) target = secureTarget;
    const gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr || !data->KillCamFollowEnemys) return;
    Transform* found = nullptr;
    if (cause == DamageCause::Bot) {
        // Bots are scene objects named after themselves.
        if (GameObject* bot = GameObject::Find(killer)) found = &bot->transform();
    } else if (gx_GameManager* manager = Manager.get()) {
        found = manager->FindActor(view);
    }
    if (found == nullptr) return;
    // A self-inflicted death keeps looking at the body.
    if (cause == DamageCause::Bot || !view.IsLocal()) target = found;
    // Set for a self-inflicted death too, where the player orbits the body.
    canManipulate = true;
    if (Transform* t = target.get()) Debug::Log("Kill cam: following " + t->gameObject().name());
}

void gx_KillCam::OnUpdate() {
    Transform* t = target.get();
    if (t == nullptr || !canManipulate) return;
    // Horizontal turn grows with distance: an axis value of 1 at distance 10 and xSpeed 120 gives
    // 1 * 120 * 10 * 0.02 = 24 degrees, while the vertical step below ignores distance and gives
    // 2.4.
    x += Input::GetAxis("Mouse X") * xSpeed * distance * 0.02f;
    y -= Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quaternion rotation = Quaternion::Euler(y, x, 0);
    distance = Mathf::Clamp(distance - Input::GetAxis("Mouse ScrollWheel") * 5, distanceMin, distanceMax);
    transform().SetRotation(rotation);
    // Rotating (0, 0, -distance) puts the camera behind its own view direction, so it faces a
    // point one unit above the target's position.
    transform().SetPosition(rotation * Vector3(0, 0, -distance) + t->position() + Vector3(0, 1, 0));
}

void gx_KillCam::ChangeTarget(bool next) {
    gx_GameManager* manager = Manager.get();
    if (manager == nullptr || manager->OthersActorsInScene.empty()) return;
    const int count = static_cast<int>(manager->OthersActorsInScene.size());
    // Actors may have left since the last step: start from an index the list still has.
    CurrentTarget = Mathf::Clamp(CurrentTarget, 0, count - 1);
    // Both directions wrap: with three actors, next from 2 gives 0 and previous from 0 gives 2.
    if (next)
        CurrentTarget = (CurrentTarget + 1) % count;
    else
        CurrentTarget = CurrentTarget == 0 ? count - 1 : CurrentTarget - 1;
    target = manager->OthersActorsInScene[static_cast<size_t>(CurrentTarget)].Actor;
}

void gx_KillCam::SpectPlayer(Transform* t) {
    target = t;
}

// Start must have called LookAt first, since the retreat runs backwards along the camera's forward
// axis. Summing frame times makes it last about one second at any frame rate.
Sequence gx_KillCam::ZoomOut() {
    Transform* t = target.get();
    if (t == nullptr) co_return;
    const Vector3 from = t->position();
    const Vector3 to = from - transform().forward() * 3.0f;
    transform().SetPosition(from);
    for (float step = 0; step < 1; step += Time::deltaTime()) {
        // Fetched again after each wait, because the target may have gone between frames.
        Transform* look = target.get();
        if (look == nullptr) co_return;
        transform().SetPosition(Vector3::Lerp(from, to, step));
        transform().LookAt(*look);
        co_await NextFrame{};
    }
}

// Takes off at most one full turn before limiting: 370 becomes 10, which fits the default range of
// -20 to 80.
float gx_KillCam::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Mathf::Clamp(angle, min, max);
}

}  // namespace kora
