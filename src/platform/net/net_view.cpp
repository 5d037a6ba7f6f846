/*
 * Ties an object's view id to the client's view table and passes its remote calls on to
 * NetworkClient. The id must be set before Awake, which registers the view; OnDestroy takes it out
 * again. Ownership is worked out anew on each call from the room's current players, so a change of
 * master needs no update here.
 */
#include "platform/net/net_view.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/runtime.h"
#include "platform/net/network_client.h"

namespace kora::net {

KORA_COMPONENT(NetView) {
    d.Field("viewId", &NetView::viewId);
}

void NetView::Awake() {
    if (viewId <= 0) return;
    registeredId_ = viewId;
    NetworkClient::Get().RegisterView(*this);
}

void NetView::OnDestroy() {
    if (registeredId_ == 0) return;
    // Never create a client while the runtime tears down.
    if (auto* client = runtime().FindService<NetworkClient>()) client->UnregisterView(*this);
}

Player NetView::Owner() const {
    const NetworkClient& client = NetworkClient::Get();
    if (!client.InRoom()) return Player(creatorActor_);
    if (IsSceneView() || !client.FindPlayerData(creatorActor_)) return client.MasterClient();
    return Player(creatorActor_);
}

bool NetView::IsMine() const {
    const NetworkClient& client = NetworkClient::Get();
    // Outside a room there is no master to ask, so a view without a creator, or made by the local
    // actor, counts as local.
    if (!client.InRoom()) return creatorActor_ == 0 || creatorActor_ == client.LocalActorNr();
    return Owner().ActorNumber() == client.LocalActorNr();
}

void NetView::SendRpc(std::string_view method, RpcTarget target, Player player, ValueArray args) {
    NetworkClient::Get().SendRpc(*this, method, target, player, std::move(args));
}

void NetView::SendRpcTo(std::string_view method, std::span<const Player> players, ValueArray args) {
    std::vector<int32_t> actors;
    actors.reserve(players.size());
    for (const Player& p : players)
        actors.push_back(p.ActorNumber());
    NetworkClient::Get().SendRpcToActors(*this, method, std::move(actors), std::move(args));
}

}  // namespace kora::net
