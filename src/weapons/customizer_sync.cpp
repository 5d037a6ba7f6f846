#include "weapons/customizer_sync.h"

#include <vector>

#include "core/rpc_sender.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/net/net_view.h"
#include "platform/net/rpc_registry.h"
#include "weapons/customizer_weapon.h"

namespace kora {

KORA_COMPONENT(gx_CustomizerSync) {}
KORA_RPC(gx_CustomizerSync, SyncCustomizer);

void gx_CustomizerSync::SyncCustomizer(int GunID, std::string line, const net::MessageInfo& info) {
    const net::NetView* view = networkView();
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "SyncCustomizer")) return;
    std::vector<gx_CustomizerWeapon*> models;
    gameObject().GetComponentsInChildren(models, true);
    for (gx_CustomizerWeapon* model : models)
        if (!model->isFPWeapon && model->WeaponID == GunID) model->TakeAnnounced(line);
}

}  // namespace kora
