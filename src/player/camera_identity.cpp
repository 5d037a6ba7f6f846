/*
 * Schedules its announcement under a fixed name on enabling, so that disabling can cancel it by
 * the same name.
 */
#include "player/camera_identity.h"

#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/media/camera.h"

namespace kora {

namespace {
constexpr const char* kAnnounce = "AnnounceCamera";
}

KORA_COMPONENT(gx_CameraIdentity) {
    d.Field("m_Camera", &gx_CameraIdentity::m_Camera);
}

void gx_CameraIdentity::OnEnable() {
    Invoke(kAnnounce, kDelay, [this] { Announce(); });
}

void gx_CameraIdentity::OnDisable() {
    CancelInvoke(kAnnounce);
}

void gx_CameraIdentity::Announce() {
    // Looked up when the delay has run out and then kept; without a camera, nothing is announced.
    if (!m_Camera) m_Camera = GetComponent<Camera>();
    Camera* camera = m_Camera.get();
    if (camera == nullptr) return;
    if (gx_GameManager* gm = gx_GameManager::Instance()) gm->SetCameraRendered(camera);
}

}  // namespace kora
