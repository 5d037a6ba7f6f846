#include "platform/net/enet_transport.h"

#include <enet/enet.h>

#include <unordered_map>

namespace kora::net {

namespace {

constexpr size_t kChannels = 2;

// enet_initialize only sets up the socket layer on POSIX; pairing it per host keeps ENet's own reference
// count.
struct EnetLibrary {
    EnetLibrary() { ok = enet_initialize() == 0; }
    ~EnetLibrary() {
        if (ok) enet_deinitialize();
    }
    bool ok = false;
};

ENetPacket* MakePacket(Channel channel, std::span<const uint8_t> bytes) {
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(bytes.data(), bytes.size(), flags);
}

DisconnectCause CauseFromData(enet_uint32 data, DisconnectCause fallback) {
    if (data == 0 || data > static_cast<enet_uint32>(kLastDisconnectCause)) return fallback;
    return static_cast<DisconnectCause>(data);
}

class EnetServer final : public ServerTransport {
  public:
    bool Open(const EnetServerOptions& o, std::string& error) {
        if (!lib_.ok) {
            error = "ENet failed to initialise";
            return false;
        }
        ENetAddress address;
        if (enet_address_set_host(&address, o.bind.c_str()) != 0) {
            error = "cannot resolve bind address " + o.bind;
            return false;
        }
        address.port = o.port;
        // A few spare slots so the service itself can answer MaxCcuReached instead of a silent refusal.
        host_ = enet_host_create(&address, o.maxPeers + 16, kChannels, 0, 0);
        if (!host_) {
            error = "cannot bind UDP " + o.bind + ":" + std::to_string(o.port);
            return false;
        }
        return true;
    }

    ~EnetServer() override {
        if (!host_) return;
        for (auto& [id, peer] : peers_)
            enet_peer_disconnect_now(peer,
                                     static_cast<enet_uint32>(DisconnectCause::DisconnectByServerLogic));
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }

    uint16_t Port() const { return host_ ? host_->address.port : 0; }

    void Poll(std::vector<TransportEvent>& events) override {
        ENetEvent ev;
        while (enet_host_service(host_, &ev, 0) > 0) {
            const auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    const PeerId nid = nextId_++;
                    ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(nid));
                    enet_peer_timeout(ev.peer, 32, 5000, 15000);
                    peers_[nid] = ev.peer;
                    TransportEvent t;
                    t.type = TransportEvent::Type::Connected;
                    t.peer = nid;
                    events.push_back(std::move(t));
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    if (id != 0 && ev.channelID < kChannels) {
                        TransportEvent t;
                        t.type = TransportEvent::Type::Received;
                        t.peer = id;
                        t.channel = static_cast<Channel>(ev.channelID);
                        t.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                        events.push_back(std::move(t));
                    }
                    enet_packet_destroy(ev.packet);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    // Peers dropped by the service were unlinked already and report nothing.
                    if (id != 0 && peers_.erase(id)) {
                        TransportEvent t;
                        t.type = TransportEvent::Type::Disconnected;
                        t.peer = id;
                        t.cause = CauseFromData(ev.data, DisconnectCause::ClientTimeout);
                        events.push_back(std::move(t));
                    }
                    ev.peer->data = nullptr;
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
    }

    void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override {
        auto it = peers_.find(peer);
        if (it == peers_.end()) return;
        ENetPacket* packet = MakePacket(channel, bytes);
        if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0)
            enet_packet_destroy(packet);
    }

    void Disconnect(PeerId peer, DisconnectCause cause) override {
        auto it = peers_.find(peer);
        if (it == peers_.end()) return;
        it->second->data = nullptr;
        enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(cause));
        peers_.erase(it);
    }

    void Flush() override { enet_host_flush(host_); }
    uint64_t BytesSent() const override { return host_->totalSentData; }
    uint64_t BytesReceived() const override { return host_->totalReceivedData; }

  private:
    EnetLibrary lib_;
    ENetHost* host_ = nullptr;
    PeerId nextId_ = 1;
    std::unordered_map<PeerId, ENetPeer*> peers_;
};

class EnetClient final : public ClientTransport {
  public:
    EnetClient(std::string host, uint16_t port) : hostName_(std::move(host)), port_(port) {}

    ~EnetClient() override {
        if (!host_) return;
        if (peer_ && state_ == Conn::Connected) {
            enet_peer_disconnect(peer_, static_cast<enet_uint32>(DisconnectCause::DisconnectByClientLogic));
            state_ = Conn::Closing;
        }
        if (state_ == Conn::Closing) {
            // Give the service a moment to acknowledge, so it does not wait for a timeout.
            ENetEvent ev;
            while (enet_host_service(host_, &ev, 100) > 0) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) break;
            }
        }
        enet_host_destroy(host_);
    }

    bool Connect() override {
        if (state_ != Conn::Idle || !lib_.ok) return false;
        ENetAddress address;
        failPending_ = true;
        state_ = Conn::Closed;
        if (enet_address_set_host(&address, hostName_.c_str()) != 0) return true;
        address.port = port_;
        host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
        if (!host_) return true;
        peer_ = enet_host_connect(host_, &address, kChannels, 0);
        if (!peer_) return true;
        enet_peer_timeout(peer_, 32, 5000, 15000);
        failPending_ = false;
        state_ = Conn::Connecting;
        return true;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        if (failPending_) {
            failPending_ = false;
            TransportEvent t;
            t.type = TransportEvent::Type::Disconnected;
            t.cause = DisconnectCause::ConnectFailed;
            events.push_back(std::move(t));
            return;
        }
        if (!host_) return;
        ENetEvent ev;
        while (enet_host_service(host_, &ev, 0) > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    state_ = Conn::Connected;
                    TransportEvent t;
                    t.type = TransportEvent::Type::Connected;
                    events.push_back(std::move(t));
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    if (state_ == Conn::Connected && ev.channelID < kChannels) {
                        TransportEvent t;
                        t.type = TransportEvent::Type::Received;
                        t.channel = static_cast<Channel>(ev.channelID);
                        t.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                        events.push_back(std::move(t));
                    }
                    enet_packet_destroy(ev.packet);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    const bool wasOpen = state_ == Conn::Connected || state_ == Conn::Connecting;
                    const bool connected = state_ == Conn::Connected;
                    state_ = Conn::Closed;
                    peer_ = nullptr;
                    if (wasOpen) {
                        TransportEvent t;
                        t.type = TransportEvent::Type::Disconnected;
                        t.cause = connected ? CauseFromData(ev.data, DisconnectCause::ServerTimeout)
                                            : DisconnectCause::ConnectFailed;
                        events.push_back(std::move(t));
                    }
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
    }

    void Send(Channel channel, std::span<const uint8_t> bytes) override {
        if (state_ != Conn::Connected) return;
        ENetPacket* packet = MakePacket(channel, bytes);
        if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
    }

    void Disconnect(DisconnectCause cause) override {
        if (peer_ && (state_ == Conn::Connected || state_ == Conn::Connecting)) {
            enet_peer_disconnect(peer_, static_cast<enet_uint32>(cause));
            enet_host_flush(host_);
            state_ = Conn::Closing;
            return;
        }
        state_ = Conn::Closed;
    }

    void Flush() override {
        if (host_) enet_host_flush(host_);
    }
    bool IsConnected() const override { return state_ == Conn::Connected; }
    uint64_t BytesSent() const override { return host_ ? host_->totalSentData : 0; }
    uint64_t BytesReceived() const override { return host_ ? host_->totalReceivedData : 0; }

  private:
    enum class Conn : uint8_t { Idle, Connecting, Connected, Closing, Closed };
    EnetLibrary lib_;
    std::string hostName_;
    uint16_t port_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    Conn state_ = Conn::Idle;
    bool failPending_ = false;
};

}  // namespace

std::unique_ptr<ServerTransport> CreateEnetServer(const EnetServerOptions& options, std::string& error) {
    auto server = std::make_unique<EnetServer>();
    if (!server->Open(options, error)) return nullptr;
    return server;
}

uint16_t EnetServerPort(const ServerTransport& server) {
    const auto* enet = dynamic_cast<const EnetServer*>(&server);
    return enet ? enet->Port() : 0;
}

std::unique_ptr<ClientTransport> CreateEnetClient(const std::string& host, uint16_t port) {
    return std::make_unique<EnetClient>(host, port);
}

}  // namespace kora::net
