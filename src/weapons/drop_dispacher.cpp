/*
 * Turns a kit call event into a network call and, on each client that receives it, into a delivery
 * object. SendDevilery spawns nothing itself: the work happens in RpcKitDelivery, once the call
 * arrives through the server. The event handler is held only while the component is enabled, so
 * every Add in OnEnable needs its RemoveOwner in OnDisable.
 */
#include "weapons/drop_dispacher.h"

#include <cmath>

#include "core/event_handler.h"
#include "core/rpc_sender.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/net/net_view.h"
#include "platform/net/rpc_registry.h"
#include "weapons/drop_delivery.h"

namespace kora {

KORA_STRUCT(DropInfo) {
    d.Field("Name", &DropInfo::Name);
    d.Field("Template", &DropInfo::Template);
}
KORA_COMPONENT(gx_DropDispacher) {
    d.Field("DropDeliveryTemplate", &gx_DropDispacher::DropDeliveryTemplate);
    d.Field("DeliveryTime", &gx_DropDispacher::DeliveryTime);
    d.Field("AvailableDrops", &gx_DropDispacher::AvailableDrops);
}
KORA_RPC(gx_DropDispacher, RpcKitDelivery);

void gx_DropDispacher::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_EventHandler::OnKitAir().Add(this,
                                    [this](Vector3 position, int kitID) { SendDevilery(position, kitID); });
}

void gx_DropDispacher::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_EventHandler::OnKitAir().RemoveOwner(this);
}

void gx_DropDispacher::SendDevilery(Vector3 position, int kitID) {
    // Without a network view the call is dropped silently and no kit comes, not even locally.
    if (net::NetView* view = networkView())
        view->RPC("RpcKitDelivery", net::RpcTarget::AllViaServer, position, kitID);
}

void gx_DropDispacher::RpcKitDelivery(Vector3 position, int kitID, const net::MessageInfo& info) {
    // The id arrives over the network and must index AvailableDrops: with 3 drops, 0 to 2 pass,
    // while -1 or 3 is refused before anything is spawned.
    if (kitID < 0 || static_cast<size_t>(kitID) >= AvailableDrops.size()) {
        RpcSender::Refuse(info, "RpcKitDelivery", "no such kit");
        return;
    }
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        RpcSender::Refuse(info, "RpcKitDelivery", "a position that is not finite");
        return;
    }
    // The beacon starts at the dispatcher's own place; the called position is only handed on to
    // Dispatch.
    GameObject* beacon = Instantiate(DropDeliveryTemplate, transform().position(), Quaternion::identity);
    auto* delivery = beacon != nullptr ? beacon->GetComponent<gx_DropDelivery>() : nullptr;
    if (delivery == nullptr) {
        Debug::LogError("The drop delivery template has no gx_DropDelivery");
        return;
    }
    // Named from the call's service stamp (the caller's copy too runs on the echo), so every client names the
    // landed kit alike.
    const long long sent = std::llround(info.SentServerTime * 1000.0);
    // Sender 3 with a stamp of 12.345 s gives Kit3_12345.
    const std::string name = "Kit" + std::to_string(info.Sender.ActorNumber()) + "_" + std::to_string(sent);
    delivery->Dispatch(position, DeliveryTime, AvailableDrops[static_cast<size_t>(kitID)].Template, name);
}

}  // namespace kora
