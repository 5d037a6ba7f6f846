#pragma once
// ENet over UDP: channel 0 reliable, channel 1 unreliable-sequenced. The disconnect cause rides in ENet's
// disconnect data word.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/transport.h"

namespace kora::net {

struct EnetServerOptions {
    std::string bind = "127.0.0.1";
    uint16_t port = 5055;    // 0 picks a free port
    size_t maxPeers = 4000;  // the service refuses peers past its own limit with MaxCcuReached
};

// Null (with the reason in error) when the address cannot be bound.
std::unique_ptr<ServerTransport> CreateEnetServer(const EnetServerOptions& options, std::string& error);
// The port a server transport made by CreateEnetServer listens on.
uint16_t EnetServerPort(const ServerTransport& server);

// host may be a name or an address. Connect() starts the handshake; Poll reports Connected or
// Disconnected(ConnectFailed).
std::unique_ptr<ClientTransport> CreateEnetClient(const std::string& host, uint16_t port);

}  // namespace kora::net
