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
    // Reliable bytes queued for one peer and not yet acknowledged; past this the peer is disconnected with
    // SendQueueFull, since whatever comes next could not be delivered in time anyway.
    size_t maxQueuedBytes = 4 * 1024 * 1024;
    // Connections whose handshake has not finished: per source address, in total, and how long one may take.
    // Connect requests past a bound are ignored; the client's own retries come in once slots free up.
    size_t maxHalfOpenPerAddress = 64;
    size_t maxHalfOpen = 1024;
    double halfOpenTimeout = 3.0;
    // Socket receive buffer; the kernel may cap it (net.core.rmem_max).
    int receiveBufferBytes = 8 * 1024 * 1024;
    // Bind with SO_REUSEPORT so that several hosts of this process listen on one port; the kernel keeps
    // each client address on one of them. The port must be free (or 0) for the first of the group.
    bool sharePort = false;
    // Peer ids this host hands out: first, first + stride, ... (hosts sharing a service use disjoint ids).
    PeerId firstPeerId = 1;
    PeerId peerIdStride = 1;
    LogSink log;  // what the transport refuses by itself, summed up at most once a second
};

// Counters of what the transport refused or gave up on by itself.
struct EnetServerStats {
    uint64_t connectsIgnored = 0;     // connect requests over a half-open bound
    uint64_t handshakesTimedOut = 0;  // handshakes not finished in time
    uint64_t queueOverflows = 0;      // peers disconnected with SendQueueFull
    size_t connected = 0;             // peers connected now
};

// Most peers one host can hold, the spare slots for refusing with MaxCcuReached left aside.
constexpr size_t kMaxPeersPerHost = 4095 - 16;

// Null (with the reason in error) when the address cannot be bound.
std::unique_ptr<ServerTransport> CreateEnetServer(const EnetServerOptions& options, std::string& error);
// The port a server transport made by CreateEnetServer listens on.
uint16_t EnetServerPort(const ServerTransport& server);
EnetServerStats EnetServerCounters(const ServerTransport& server);

// host may be a name or an address. Connect() starts the handshake; Poll reports Connected or
// Disconnected(ConnectFailed).
std::unique_ptr<ClientTransport> CreateEnetClient(const std::string& host, uint16_t port);

}  // namespace kora::net
