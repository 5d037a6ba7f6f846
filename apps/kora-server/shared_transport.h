#pragma once
// The transport the one service of a multi-worker server talks to. Each worker owns an ENet host and its
// peers; the service runs under the group's lock on whichever worker has traffic, sees that worker's
// events, and its sends are queued per worker, to be handed to the owning host by its own thread once the
// lock is released. Peer ids tell the worker: worker w hands out w + 1, w + 1 + N, ...

#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/transport.h"

namespace kora::server {

// Sends and disconnects queued for one worker's host, in the order the service made them.
struct Outbox {
    struct Item {
        uint32_t offset = 0;  // into bytes
        uint32_t size = 0;
        uint32_t peersBegin = 0;  // into peers
        uint32_t peersCount = 0;
        net::Channel channel = net::Channel::Reliable;
        bool disconnect = false;  // with cause; a send otherwise
        net::DisconnectCause cause = net::DisconnectCause::None;
    };
    std::vector<uint8_t> bytes;
    std::vector<net::PeerId> peers;
    std::vector<Item> items;

    bool empty() const { return items.empty(); }
    void clear();
    // Hands everything to the host, in order.
    void DeliverTo(net::ServerTransport& host) const;
};

class SharedTransport final : public net::ServerTransport {
  public:
    explicit SharedTransport(size_t workers);

    size_t WorkerOf(net::PeerId peer) const { return (peer - 1) % outboxes_.size(); }
    // Called with the lock held, before the service ticks on worker `worker`: its events and its host.
    void Begin(size_t worker, std::vector<net::TransportEvent>& incoming, net::ServerTransport& host);
    // Swaps the worker's queued sends into `out` (emptied first); with the lock held.
    void Take(size_t worker, Outbox& out);
    // Workers whose outbox filled since the last call (the current one excluded); with the lock held.
    std::span<const size_t> Woken();
    // What the workers' hosts counted, as each last told it; with the lock held.
    void SetWireBytes(size_t worker, uint64_t sent, uint64_t received);

    void Poll(std::vector<net::TransportEvent>& events) override;
    void Send(net::PeerId peer, net::Channel channel, std::span<const uint8_t> bytes) override;
    void SendToMany(std::span<const net::PeerId> peers, net::Channel channel,
                    std::span<const uint8_t> bytes) override;
    void Disconnect(net::PeerId peer, net::DisconnectCause cause) override;
    void Recycle(std::vector<net::TransportEvent>& events) override;
    uint64_t BytesSent() const override;
    uint64_t BytesReceived() const override;

  private:
    Outbox& Box(size_t worker);
    void Add(size_t worker, std::span<const net::PeerId> peers, net::Channel channel,
             std::span<const uint8_t> bytes, bool disconnect, net::DisconnectCause cause);

    std::vector<Outbox> outboxes_;
    std::vector<uint8_t> flagged_;  // per worker: in woken_ already
    std::vector<size_t> woken_;
    std::vector<size_t> wokenOut_;
    std::vector<std::vector<net::PeerId>> split_;  // per worker, for SendToMany
    std::vector<std::pair<uint64_t, uint64_t>> wire_;
    size_t current_ = 0;
    std::vector<net::TransportEvent>* incoming_ = nullptr;
    net::ServerTransport* host_ = nullptr;
};

}  // namespace kora::server
