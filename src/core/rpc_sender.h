#pragma once
// The doors of remote calls: whether the service-stamped sender of a call may make it. Every handler asks
// once, in its first line, before it touches state:
//
//   if (!RpcSender::IsOwner(info, *networkView(), "PickUpHealth")) return;
//
// A refusal is logged as a warning in one wording ("<method> from actor <n> refused: <reason>") and the call
// is dropped. Offline and outside a room every call comes from the local client and passes.

#include <string_view>

#include "platform/net/message_info.h"

namespace kora {

namespace net {
class NetView;
}

class RpcSender {
  public:
    // The sender is the room's master client.
    static bool IsMaster(const net::MessageInfo& info, std::string_view method);
    // The sender owns `view`.
    static bool IsOwner(const net::MessageInfo& info, const net::NetView& view, std::string_view method);
    // The sender's nick name is `nickName`.
    static bool IsNamed(const net::MessageInfo& info, std::string_view nickName, std::string_view method);

    // The checks without the log line, for doors with several ways in.
    static bool SentByMaster(const net::MessageInfo& info);
    static bool SentByOwner(const net::MessageInfo& info, const net::NetView& view);
    static bool SentByNamed(const net::MessageInfo& info, std::string_view nickName);
    // Logs the refusal of `method` with `reason`; returns false.
    static bool Refuse(const net::MessageInfo& info, std::string_view method, std::string_view reason);
};

}  // namespace kora
