#pragma once
// What the service and the client need from a transport: connections, two channels, causes on disconnect.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kora::net {

enum class Channel : uint8_t {
    Reliable = 0,    // ordered and retransmitted: operations, calls, properties, events
    Unreliable = 1,  // sequenced, may drop: streams
};

enum class DisconnectCause : uint32_t {
    None = 0,
    DisconnectByClientLogic = 1,
    DisconnectByServerLogic = 2,
    ServerTimeout = 3,  // the client stopped hearing from the service
    ClientTimeout = 4,  // the service stopped hearing from the client
    InvalidRegion = 5,
    MaxCcuReached = 6,
    InvalidAuthentication = 7,  // wrong application id
    ConnectFailed = 8,
    ProtocolViolation = 9,  // malformed or invalid input; logged by the service
    RateLimited = 10,
    ConnectTimeout = 11,  // no welcome within the client's connect timeout; known to the client only
    SendQueueFull = 12,   // the peer did not take what the service sent it (not acknowledging or too slow)
};
constexpr DisconnectCause kLastDisconnectCause = DisconnectCause::SendQueueFull;

const char* DisconnectCauseName(DisconnectCause cause);
// The cause in words, for lines people read ("the server did not answer in time").
const char* DisconnectCauseText(DisconnectCause cause);

using PeerId = uint32_t;

// Service clock and log hooks, injected so tests run on virtual time and capture output.
using Clock = std::function<double()>;
enum class LogLevel : uint8_t { Debug, Info, Warning, Error };
using LogSink = std::function<void(LogLevel, const std::string&)>;
Clock SteadyClock();

struct TransportEvent {
    enum class Type : uint8_t { Connected, Disconnected, Received };
    Type type = Type::Received;
    PeerId peer = 0;  // always 0 on a client
    Channel channel = Channel::Reliable;
    DisconnectCause cause = DisconnectCause::None;
    std::vector<uint8_t> bytes;
};

class ServerTransport {
  public:
    virtual ~ServerTransport() = default;
    // Appends what arrived since the last call, in arrival order.
    virtual void Poll(std::vector<TransportEvent>& events) = 0;
    virtual void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) = 0;
    // The same bytes to several peers; a transport may share one packet between them.
    virtual void SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const uint8_t> bytes) {
        for (PeerId p : peers)
            Send(p, channel, bytes);
    }
    // No Disconnected event follows for a peer the service dropped itself.
    virtual void Disconnect(PeerId peer, DisconnectCause cause) = 0;
    virtual void Flush() {}
    // Takes back the byte buffers of handled events so later Polls fill them instead of allocating.
    virtual void Recycle(std::vector<TransportEvent>& events) { (void)events; }
    virtual uint64_t BytesSent() const = 0;
    virtual uint64_t BytesReceived() const = 0;
    // Descriptors that become readable when traffic arrives, for a loop that waits instead of polling.
    virtual std::vector<int> Handles() const { return {}; }
};

class ClientTransport {
  public:
    virtual ~ClientTransport() = default;
    virtual bool Connect() = 0;
    virtual void Poll(std::vector<TransportEvent>& events) = 0;
    virtual void Send(Channel channel, std::span<const uint8_t> bytes) = 0;
    virtual void Disconnect(DisconnectCause cause) = 0;
    virtual void Flush() {}
    virtual bool IsConnected() const = 0;
    // Bytes on the wire, protocol overhead included, where the transport knows them.
    virtual uint64_t BytesSent() const { return 0; }
    virtual uint64_t BytesReceived() const { return 0; }
};

}  // namespace kora::net
