/*
 * Decides whether the sender of a remote call may make it. The SentBy checks only answer, and the
 * Is checks add the logged refusal on top of them.
 */
#include "core/rpc_sender.h"

#include "platform/engine/log.h"
#include "platform/engine/string_format.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"

namespace kora {
namespace {

// Offline or outside a room the local client is the only one that can call.
bool Local() {
    return !net::NetworkClient::Get().InRoom();
}

}  // namespace

bool RpcSender::SentByMaster(const net::MessageInfo& info) {
    return Local() || info.Sender.IsMasterClient();
}

bool RpcSender::SentByOwner(const net::MessageInfo& info, const net::NetView& view) {
    // The sender is tested for validity first, so a missing sender fails instead of having its
    // actor number compared with the owner's.
    return Local() || (info.Sender.IsValid() && info.Sender.ActorNumber() == view.OwnerActorNr());
}

bool RpcSender::SentByNamed(const net::MessageInfo& info, std::string_view nickName) {
    if (Local()) return true;
    // An empty name matches nobody, otherwise a sender without a nickname would pass for a call
    // that names no player.
    return info.Sender.IsValid() && !nickName.empty() && info.Sender.NickName() == nickName;
}

bool RpcSender::Refuse(const net::MessageInfo& info, std::string_view method, std::string_view reason) {
    Debug::LogWarning(Format("{0} from actor {1} refused: {2}", method, info.Sender.ActorNumber(), reason));
    return false;
}

bool RpcSender::IsMaster(const net::MessageInfo& info, std::string_view method) {
    // Refuse runs only when the check fails, and its constant false becomes the result, so one
    // expression both logs and answers.
    return SentByMaster(info) || Refuse(info, method, "not the master client");
}

bool RpcSender::IsOwner(const net::MessageInfo& info, const net::NetView& view, std::string_view method) {
    return SentByOwner(info, view) || Refuse(info, method, "not the owner of this object");
}

bool RpcSender::IsNamed(const net::MessageInfo& info, std::string_view nickName, std::string_view method) {
    return SentByNamed(info, nickName) || Refuse(info, method, "not the player named in the call");
}

}  // namespace kora
