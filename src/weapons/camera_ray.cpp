/*
 * Tracks which pick-up the camera looks at and moves the focus between pick-ups. SetActiver
 * switches the checking on and off, OnUpdate spaces out the rays, and Cast compares the new target
 * with the remembered one.
 */
#include "weapons/camera_ray.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast_hit.h"
#include "weapons/gun_pick_up.h"

namespace kora {

KORA_COMPONENT(gx_CameraRay) {
    d.Field("CheckFrameRate", &gx_CameraRay::CheckFrameRate);
    d.Field("DistanceCheck", &gx_CameraRay::DistanceCheck);
    d.Field("DetectLayers", &gx_CameraRay::DetectLayers);
}

// Each id is held once, so a repeated add needs one removal. With 3 and 7 held, removing 3 leaves
// checking on until 7 goes too.
void gx_CameraRay::SetActiver(bool add, uint8_t id) {
    const auto at = std::find(activers.begin(), activers.end(), id);
    if (add) {
        if (at == activers.end()) activers.push_back(id);
        checking_ = true;
    } else {
        if (at != activers.end()) activers.erase(at);
        if (activers.empty()) checking_ = false;
    }
}

void gx_CameraRay::OnUpdate() {
    if (!checking_) {
        // Back to zero, so the next activation casts in its first frame.
        currentFrame = 0;
        return;
    }
    if (currentFrame == 0) Cast();
    currentFrame = (currentFrame + 1) % std::max(1, CheckFrameRate);
}

void gx_CameraRay::Cast() {
    RaycastHit hit;
    gx_GunPickUp* found = nullptr;
    if (Physics::Raycast(transform().position(), transform().forward(), hit, DistanceCheck, DetectLayers,
                         QueryTriggerInteraction::Ignore) &&
        hit.collider() != nullptr)
        found = hit.collider()->GetComponent<gx_GunPickUp>();
    gx_GunPickUp* old = gunPickup.get();
    // The old prompt goes before the new one shows.
    if (old != nullptr && old != found) old->FocusThis(false);
    gunPickup = found;
    if (found != nullptr) found->FocusThis(true);
}

}  // namespace kora
