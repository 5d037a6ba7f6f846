/*
 * Receives a weapon customization over the network and hands it to the matching models under this
 * player. The models decode and keep the line themselves.
 */
#include "weapons/customizer_sync.h"

#include <vector>

#include "core/rpc_sender.h"
#include "loadout/customizer_data.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/string_format.h"
#include "platform/net/net_view.h"
#include "platform/net/rpc_registry.h"
#include "weapons/customizer_weapon.h"

namespace kora {

KORA_COMPONENT(gx_CustomizerSync) {}
// The name must match the string that gx_CustomizerWeapon::SendLine passes to RPC.
KORA_RPC(gx_CustomizerSync, SyncCustomizer);

void gx_CustomizerSync::SyncCustomizer(int GunID, std::string line, const net::MessageInfo& info) {
    const net::NetView* view = networkView();
    // A call that fails the owner check changes nothing, so one player cannot restyle another's
    // weapons.
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "SyncCustomizer")) return;
    std::vector<gx_CustomizerWeapon*> models;
    gameObject().GetComponentsInChildren(models, true);
    for (gx_CustomizerWeapon* model : models) {
        // First-person models are skipped, as they take their choice from the local store.
        if (model->isFPWeapon || model->WeaponID != GunID) continue;
        model->TakeAnnounced(line);
        // The line as it was read, never as it was sent: what this copy shows.
        Debug::Log(Format("{0}'s {1} shows customization {2}", info.Sender.NickName(), model->WeaponName,
                          gx_CustomizerData::CompileArray(model->AttachmentsIds)));
    }
}

}  // namespace kora
