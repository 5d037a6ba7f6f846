/*
 * Keeps one set of customization ids per weapon model and applies it to the attachments and the
 * camouflage. The ids come from the local store or from a network line, and OnEnable decides which
 * source holds before applying them. A first-person model of the local player then sends its ids
 * out, and from then on repeats them for newcomers.
 */
#include "weapons/customizer_weapon.h"

#include "core/network_callbacks.h"
#include "loadout/customizer_data.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/transform.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "weapons/gun.h"

namespace kora {

KORA_COMPONENT(gx_CustomizerWeapon) {
    d.Field("WeaponID", &gx_CustomizerWeapon::WeaponID);
    d.Field("WeaponName", &gx_CustomizerWeapon::WeaponName);
    d.Field("ApplyOnStart", &gx_CustomizerWeapon::ApplyOnStart);
    d.Field("isFPWeapon", &gx_CustomizerWeapon::isFPWeapon);
    d.Field("Attachments", &gx_CustomizerWeapon::Attachments);
    d.Field("CamoRender", &gx_CustomizerWeapon::CamoRender);
}

net::NetView* gx_CustomizerWeapon::RootView() const {
    return const_cast<gx_CustomizerWeapon*>(this)
        ->transform()
        .root()
        .gameObject()
        .GetComponent<net::NetView>();
}

void gx_CustomizerWeapon::LoadAttachments() {
    AttachmentsIds = gx_CustomizerData::LoadAttachmentsForWeapon(WeaponName);
}

void gx_CustomizerWeapon::ApplyAttachments() {
    Attachments.Apply(AttachmentsIds);
    // The camouflage is one slot of the same id array, indexed by gx_AttachType::Camo.
    CamoRender.ApplyCamo(WeaponName, AttachmentsIds[static_cast<size_t>(gx_AttachType::Camo)]);
}

// Replaces the stored ids as well, so a later activation or resend uses the new set.
void gx_CustomizerWeapon::ApplyAttachments(const CustomizationIds& customIds) {
    AttachmentsIds = customIds;
    ApplyAttachments();
}

void gx_CustomizerWeapon::ApplyAttachments(std::string_view line) {
    ApplyAttachments(gx_CustomizerData::DecompileLine(line));
}

void gx_CustomizerWeapon::TakeAnnounced(std::string_view line) {
    // Marks the ids as the owner's, so OnEnable does not overwrite them from the local store.
    announced_ = true;
    ApplyAttachments(line);
}

void gx_CustomizerWeapon::OnEnable() {
    // Another player's model shows what its owner announced, never this device's own choice.
    const net::NetView* view = RootView();
    // A model without a network view, outside any player, counts as this device's own. Another
    // player's model keeps the ids it has, all zero until a line arrives.
    const bool own = view == nullptr || view->IsMine();
    if (own && !announced_) LoadAttachments();
    ApplyAttachments();
    if (isFPWeapon && !isSync && own) Announce();
}

void gx_CustomizerWeapon::Announce() {
    // Looked up first because SendLine takes the weapon id from Gun.
    Gun = Ref<gx_Gun>(GetComponent<gx_Gun>());
    // Outside a room or after a failed send isSync stays false, so the next activation tries
    // again.
    if (!net::NetworkClient::Get().InRoom() || !SendLine()) return;
    isSync = true;
    if (!subscribed_) {
        gx_NetworkCallbacks::PlayerEnteredRoom().Add(this,
                                                     [this](const net::Player&) { OnNewPlayerEnter(); });
        subscribed_ = true;
    }
}

bool gx_CustomizerWeapon::SendLine() {
    net::NetView* view = RootView();
    const gx_Gun* gun = Gun.get();
    if (view == nullptr || gun == nullptr) return false;
    // Built from the current ids, so a newcomer gets the latest choice and not the first one
    // announced.
    view->RPC("SyncCustomizer", net::RpcTarget::Others, gun->GunID,
              gx_CustomizerData::CompileArray(AttachmentsIds));
    return true;
}

void gx_CustomizerWeapon::OnNewPlayerEnter() {
    if (isFPWeapon) SendLine();
}

void gx_CustomizerWeapon::OnDestroy() {
    // The callback holds a raw pointer to this object and must not outlive it.
    if (subscribed_) gx_NetworkCallbacks::PlayerEnteredRoom().RemoveOwner(this);
    subscribed_ = false;
}

}  // namespace kora
