/*
 * Carries a pick-up from the player's entry into its volume to the request to take it.
 * OnTriggerEnter records the local player, makes this object the manager's LastTrigger and either
 * shows the prompt or switches on the camera ray. The "e" key or the prompt button then leads to
 * Pickup, which hands the request to the manager. OnTriggerExit and OnDestroy undo what the entry
 * set up. The connection state read in Awake decides for the object's whole life whether any of
 * this runs.
 */
#include "weapons/gun_pick_up.h"

#include "core/game_data.h"
#include "core/game_texts.h"
#include "match/game_manager.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "weapons/camera_ray.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/pick_gun_manager.h"

namespace kora {

KORA_STRUCT(m_Info) {
    d.Field("Clips", &m_Info::Clips);
    d.Field("Bullets", &m_Info::Bullets);
}

KORA_COMPONENT(gx_GunPickUp) {
    d.Field("GunID", &gx_GunPickUp::GunID);
    d.Field("m_DetectMode", &gx_GunPickUp::m_DetectMode);
    d.Field("AutoDestroy", &gx_GunPickUp::AutoDestroy);
    d.Field("DestroyIn", &gx_GunPickUp::DestroyIn);
    d.Field("Info", &gx_GunPickUp::Info);
}

namespace {

// Per client, so two pick-ups of one client never share the focus ray's id (a byte).
uint8_t NextUniqueLocal() {
    struct Counter {
        uint8_t next = 0;
    };
    return Runtime::Get().Service<Counter>().next++;
}

}  // namespace

void gx_GunPickUp::Awake() {
    // Only while connected: offline the object stays inert.
    active_ = net::NetworkClient::Get().IsConnected();
    if (!active_) return;
    gx_ManagedBehaviour::Awake();
    uniqueLocal = NextUniqueLocal();
}

void gx_GunPickUp::Start() {
    if (!active_) return;
    if (AutoDestroy) Destroy(&gameObject(), DestroyIn);
    // Overrides the initial true. OnUpdate sets it again once age_ reaches kInertTime: at 0.5 s
    // per update, that is the fourth one.
    PickupOnCollide = false;
    age_ = 0;
}

void gx_GunPickUp::OnUpdate() {
    if (!active_) return;
    if (!PickupOnCollide) {
        age_ += Time::deltaTime();
        if (age_ >= kInertTime) PickupOnCollide = true;
    }
    if (!Input::GetKeyDown("e") || Equiped || !Into) return;
    gx_PickGunManager* manager = gx_PickGunManager::Instance();
    // Where volumes overlap, only the one entered last answers the key, so one press does not
    // request two weapons.
    if (manager == nullptr || manager->LastTrigger.get() != this) return;
    if (m_DetectMode == DetectMode::Trigger || isFocus) Pickup();
}

void gx_GunPickUp::OnTriggerEnter(Collider& other) {
    if (!active_ || !PickupOnCollide || !other.CompareTag("Player")) return;
    const gx_GameManager* gm = gx_GameManager::Instance();
    if (gm != nullptr && gm->GameMatchState == MatchState::Waiting) return;
    auto* view = other.GetComponent<net::NetView>();
    // Other players' bodies reach this trigger too; only the one this client owns may open a
    // prompt here.
    if (view == nullptr || !view->IsMine()) return;
    Into = true;
    if (gx_PickGunManager* manager = gx_PickGunManager::Instance()) manager->LastTrigger = this;
    player_ = &other.gameObject();
    const gx_GameData* data = gx_GameData::Instance();
    // Worked out afresh on each entry and true only for a knife the player already carries, which
    // blocks the key. Other duplicates stay available because the gun manager turns them into
    // ammunition.
    Equiped = false;
    if (data != nullptr && GunID >= 0 && GunID < static_cast<int>(data->AllWeapons.size()) &&
        data->AllWeapons[static_cast<size_t>(GunID)].Type == GunType::Knife)
        if (auto* guns = other.gameObject().GetComponentInChildren<gx_GunManager>(true))
            for (const auto& slot : guns->PlayerEquip)
                if (slot.get() != nullptr && slot.get()->GunID == GunID) Equiped = true;
    if (m_DetectMode == DetectMode::Trigger) {
        ShowPrompt(true);
    } else if (auto* ray = other.gameObject().GetComponentInChildren<gx_CameraRay>(true)) {
        // The ray is told which pick-up asked for it, and LeaveRay must pass the same id to
        // withdraw that request.
        ray->SetActiver(true, uniqueLocal);
    }
}

void gx_GunPickUp::OnTriggerExit(Collider& other) {
    // An exit counts only after an accepted entry, so leaving during the inert time does not touch
    // the prompt of another pick-up.
    if (!Into || !other.CompareTag("Player")) return;
    auto* view = other.GetComponent<net::NetView>();
    if (view == nullptr || !view->IsMine()) return;
    Into = false;
    ShowPrompt(false);
    LeaveRay();
}

void gx_GunPickUp::LeaveRay() {
    // Works from the remembered player, because OnDestroy has no collider to offer. The player may
    // be gone already, in which case there is no ray to release.
    if (GameObject* player = player_.get(); player != nullptr && m_DetectMode == DetectMode::Raycast)
        if (auto* ray = player->GetComponentInChildren<gx_CameraRay>(true))
            ray->SetActiver(false, uniqueLocal);
    player_ = nullptr;
}

void gx_GunPickUp::FocusThis(bool focus) {
    isFocus = focus;
    ShowPrompt(focus);
}

void gx_GunPickUp::Pickup() {
    if (!active_ || SentPickup || !PickupOnCollide || Taken) return;
    gx_PickGunManager* manager = gx_PickGunManager::Instance();
    if (manager == nullptr) {
        Debug::LogError("Need a 'Pick Up Manager' in scene!");
        return;
    }
    // Set only for the duration of the call below, so a nested Pickup coming out of it returns
    // without sending again.
    SentPickup = true;
    manager->SendPickUp(gameObject().name(), GunID, Info);
    SentPickup = false;
    ShowPrompt(false);
}

void gx_GunPickUp::ShowPrompt(bool show) {
    if (gx_UIReferences* hud = gx_UIReferences::Instance())
        hud->SetPickUp(show, GunID, this, Equiped, [self = Ref<gx_GunPickUp>(this)] {
            if (gx_GunPickUp* p = self.get()) p->Pickup();
        });
}

void gx_GunPickUp::OnDestroy() {
    // Awake skipped the base class when offline, so the base OnDestroy is skipped as well and the
    // two stay paired.
    if (!active_) return;
    if (Into) {
        ShowPrompt(false);
        LeaveRay();
    }
    gx_ManagedBehaviour::OnDestroy();
}

}  // namespace kora
