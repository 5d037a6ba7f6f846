#pragma once
// The networked identity of an object: a view id the same on every client, an owner, remote calls by method
// name to every component of the object that declares the method, and the stream of its observed components
// (every component on the object implementing IObserved, in component order).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/net/player.h"
#include "platform/net/protocol.h"
#include "platform/net/value_convert.h"

namespace kora::net {

class NetView : public Component {
  public:
    // Designer field for scene objects (1..999, the same on every client); instantiated objects get theirs
    // from the network layer.
    int viewId = 0;

    void Awake() override;
    void OnDestroy() override;

    int ViewID() const { return viewId; }
    bool IsSceneView() const { return kora::net::IsSceneView(viewId); }
    // The creator of an instantiated object; the master client for scene views and for objects whose creator
    // left a room without clean-up.
    Player Owner() const;
    int32_t OwnerActorNr() const { return Owner().ActorNumber(); }
    int32_t CreatorActorNr() const { return creatorActor_; }
    // Owned by the local client (always true offline and outside a room for local objects).
    bool IsMine() const;
    const ValueArray& InstantiationData() const { return instantiationData_; }
    // The service time the object was created at (the creator's clock when it instantiated, as the service
    // stamped it for everyone else, joiners included); 0 for scene views.
    double InstantiationServerTime() const { return instantiationTime_; }
    // The template the object was instantiated from over the network; empty for scene views.
    const std::string& TemplateName() const { return template_; }

    // "All" and "AllBuffered" run the local copy at once, inside this call.
    template <typename... A>
    void RPC(std::string_view method, RpcTarget target, const A&... args) {
        SendRpc(method, target, Player(), ValueArray{ToValue(args)...});
    }
    template <typename... A>
    void RPC(std::string_view method, Player player, const A&... args) {
        SendRpc(method, RpcTarget::Player, player, ValueArray{ToValue(args)...});
    }
    // To each listed player once, in one message. The sender's own copy, when listed, comes back through the
    // service like the others; players no longer in the room are skipped; never buffered.
    template <typename... A>
    void RPC(std::string_view method, std::span<const Player> players, const A&... args) {
        SendRpcTo(method, players, ValueArray{ToValue(args)...});
    }
    void SendRpc(std::string_view method, RpcTarget target, Player player, ValueArray args);
    void SendRpcTo(std::string_view method, std::span<const Player> players, ValueArray args);

    // Set by the network layer before Awake.
    void Setup(int32_t id, int32_t creator, ValueArray data, double serverTime = 0.0,
               std::string templ = {}) {
        viewId = id;
        creatorActor_ = creator;
        instantiationData_ = std::move(data);
        instantiationTime_ = serverTime;
        template_ = std::move(templ);
    }

  private:
    int32_t creatorActor_ = 0;
    ValueArray instantiationData_;
    double instantiationTime_ = 0.0;
    std::string template_;
    int registeredId_ = 0;
};

}  // namespace kora::net
