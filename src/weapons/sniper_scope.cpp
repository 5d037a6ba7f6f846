/*
 * Fades a full-screen scope picture in and out with the gun's aim, hides chosen parts of the gun
 * behind it and can show the distance to the target. Awake borrows the image from the player UI
 * bank and finds its canvas group and text. OnUpdate then drives everything from m_alpha, and
 * without a gun, a sprite or an image it does nothing.
 */
#include "weapons/sniper_scope.h"

#include <cmath>

#include "match/game_manager.h"
#include "match/player_ui_bank.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "weapons/gun.h"

namespace kora {

KORA_COMPONENT(gx_SniperScope) {
    d.Field("Scope", &gx_SniperScope::Scope);
    d.Field("OnScopeDisable", &gx_SniperScope::OnScopeDisable);
    d.Field("ShowDistance", &gx_SniperScope::ShowDistance);
    d.Field("FadeSpeed", &gx_SniperScope::FadeSpeed);
}

void gx_SniperScope::Awake() {
    gx_ManagedBehaviour::Awake();
    m_gun = Ref<gx_Gun>(GetComponent<gx_Gun>());
    if (gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance()) ScopeImage = bank->SniperScope;
    Image* image = ScopeImage.get();
    if (image == nullptr) return;
    image->sprite = Scope;
    Alpha = Ref<CanvasGroup>(image->GetComponent<CanvasGroup>());
    DistanceText = Ref<Text>(image->GetComponentInChildren<Text>(true));
    if (CanvasGroup* alpha = Alpha.get()) alpha->alpha = 0;
}

void gx_SniperScope::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    // The image belongs to the UI bank, not to this gun, so it would stay on screen after the gun
    // is put away.
    if (CanvasGroup* alpha = Alpha.get()) alpha->alpha = 0;
}

void gx_SniperScope::Range() {
    const gx_GameManager* gm = gx_GameManager::Instance();
    const Camera* camera = gm != nullptr ? gm->CameraRendered() : nullptr;
    // Without a rendering camera the readout keeps its last distance.
    if (camera == nullptr) return;
    const Vector3 from = camera->transform().position();
    RaycastHit hit;
    if (Physics::Raycast(from, camera->transform().forward(), hit, 1000)) {
        m_point = hit.point;
        m_dist = Vector3::Distance(from, hit.point);
    } else {
        // Nothing within 1000 units reads as 0, which the text shows as 00.
        m_dist = 0;
    }
}

void gx_SniperScope::OnUpdate() {
    gx_Gun* gun = m_gun.get();
    if (gun == nullptr || Scope.empty() || ScopeImage.get() == nullptr) return;
    const float step = Time::deltaTime() * FadeSpeed;
    // Reloading counts as not aiming, so the scope fades out during a reload even while the aim is
    // held.
    if (gun->isAimed && !gun->isReloading) {
        if (ShowDistance) Range();
        m_alpha = Mathf::Lerp(m_alpha, 1, step);
        for (const Ref<GameObject>& part : OnScopeDisable)
            if (GameObject* go = part.get()) go->SetActive(false);
        returnedAim = false;
    } else {
        m_alpha = Mathf::Lerp(m_alpha, 0, step);
        // The parts come back only once the picture has almost gone. Each frame keeps 1 - step of
        // the alpha: from 1 with a step of 0.1 it drops below 0.1 on the 22nd frame.
        if (m_alpha < 0.1f) {
            // returnedAim limits SetToAim to one call per fade-out; the aiming branch clears it
            // again.
            if (!returnedAim && !gun->Info.Name.empty()) {
                gun->SetToAim();
                returnedAim = true;
            }
            for (const Ref<GameObject>& part : OnScopeDisable)
                if (GameObject* go = part.get()) go->SetActive(true);
        }
    }
    if (Text* text = DistanceText.get(); text != nullptr && ShowDistance) {
        const int metres = static_cast<int>(std::lround(m_dist));
        // The string is rebuilt only when the rounded distance changes: 7.4 and 6.8 both give 7,
        // shown as 07.
        if (metres != shownMetres_) {
            shownMetres_ = metres;
            text->text = FormatNumber(metres, "00") + "<size=10>m</size>";
        }
    }
    if (CanvasGroup* alpha = Alpha.get()) alpha->alpha = m_alpha;
}

}  // namespace kora
