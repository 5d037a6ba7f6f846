/*
 * Stands in for a real transport so that one service can serve peers spread over several UDP
 * hosts. A tick goes Begin, then the service's Poll and sends, then Take and Woken, all under the
 * caller's lock. Sends never reach a host directly: they are copied into the outbox of the worker
 * that owns the peer. That worker later takes its outbox and delivers it on its own thread,
 * outside the lock.
 */
#include "shared_transport.h"

namespace kora::server {

void Outbox::clear() {
    bytes.clear();
    peers.clear();
    items.clear();
}

// Items keep offsets and not pointers, because the byte and peer vectors may move while they grow.
// A disconnect names exactly one peer, so front() is enough, and going in order lets earlier sends
// reach the host before it.
void Outbox::DeliverTo(net::ServerTransport& host) const {
    for (const Item& item : items) {
        const std::span<const net::PeerId> to(peers.data() + item.peersBegin, item.peersCount);
        if (item.disconnect) {
            host.Disconnect(to.front(), item.cause);
            continue;
        }
        const std::span<const uint8_t> payload(bytes.data() + item.offset, item.size);
        if (to.size() == 1)
            host.Send(to.front(), item.channel, payload);
        else
            host.SendToMany(to, item.channel, payload);
    }
}

SharedTransport::SharedTransport(size_t workers)
    : outboxes_(workers), flagged_(workers, 0), split_(workers), wire_(workers) {}

void SharedTransport::Begin(size_t worker, std::vector<net::TransportEvent>& incoming,
                            net::ServerTransport& host) {
    current_ = worker;
    incoming_ = &incoming;
    host_ = &host;
}

void SharedTransport::Take(size_t worker, Outbox& out) {
    out.clear();
    // The outbox receives the emptied vectors of out, so both sides keep their allocated memory
    // from tick to tick.
    std::swap(out, outboxes_[worker]);
    flagged_[worker] = 0;
}

// Also empties the list. The span points into wokenOut_ and holds until the next call, so copy it
// before releasing the lock.
std::span<const size_t> SharedTransport::Woken() {
    wokenOut_.clear();
    for (size_t w : woken_)
        if (w != current_) wokenOut_.push_back(w);
    woken_.clear();
    return wokenOut_;
}

void SharedTransport::SetWireBytes(size_t worker, uint64_t sent, uint64_t received) {
    // Replaces the previous pair: hosts report running totals, and adding them would count old
    // bytes again.
    wire_[worker] = {sent, received};
}

void SharedTransport::Poll(std::vector<net::TransportEvent>& events) {
    if (!incoming_) return;
    for (auto& ev : *incoming_)
        events.push_back(std::move(ev));
    incoming_->clear();
}

// The flag lists a worker once however many sends follow; Take clears it.
Outbox& SharedTransport::Box(size_t worker) {
    if (!flagged_[worker]) {
        flagged_[worker] = 1;
        woken_.push_back(worker);
    }
    return outboxes_[worker];
}

void SharedTransport::Add(size_t worker, std::span<const net::PeerId> peers, net::Channel channel,
                          std::span<const uint8_t> bytes, bool disconnect, net::DisconnectCause cause) {
    Outbox& box = Box(worker);
    Outbox::Item item;
    item.offset = static_cast<uint32_t>(box.bytes.size());
    item.size = static_cast<uint32_t>(bytes.size());
    item.peersBegin = static_cast<uint32_t>(box.peers.size());
    item.peersCount = static_cast<uint32_t>(peers.size());
    item.channel = channel;
    item.disconnect = disconnect;
    item.cause = cause;
    box.bytes.insert(box.bytes.end(), bytes.begin(), bytes.end());
    box.peers.insert(box.peers.end(), peers.begin(), peers.end());
    box.items.push_back(item);
}

void SharedTransport::Send(net::PeerId peer, net::Channel channel, std::span<const uint8_t> bytes) {
    Add(WorkerOf(peer), std::span<const net::PeerId>(&peer, 1), channel, bytes, false,
        net::DisconnectCause::None);
}

// With 4 workers, peers 1, 5 and 2 become one item for worker 0 with peers 1 and 5, and one for
// worker 1 with peer 2.
void SharedTransport::SendToMany(std::span<const net::PeerId> peers, net::Channel channel,
                                 std::span<const uint8_t> bytes) {
    // One item per worker, so each host can still share one packet between its recipients.
    for (net::PeerId p : peers)
        split_[WorkerOf(p)].push_back(p);
    for (size_t w = 0; w < split_.size(); ++w) {
        if (split_[w].empty()) continue;
        Add(w, split_[w], channel, bytes, false, net::DisconnectCause::None);
        split_[w].clear();
    }
}

// The channel and the empty payload are fillers; DeliverTo reads only the peer and the cause of
// such an item.
void SharedTransport::Disconnect(net::PeerId peer, net::DisconnectCause cause) {
    Add(WorkerOf(peer), std::span<const net::PeerId>(&peer, 1), net::Channel::Reliable, {}, true, cause);
}

void SharedTransport::Recycle(std::vector<net::TransportEvent>& events) {
    // The events came from the current worker's host, on its own thread.
    if (host_) host_->Recycle(events);
}

uint64_t SharedTransport::BytesSent() const {
    uint64_t sum = 0;
    for (const auto& [sent, received] : wire_)
        sum += sent;
    return sum;
}

uint64_t SharedTransport::BytesReceived() const {
    uint64_t sum = 0;
    for (const auto& [sent, received] : wire_)
        sum += received;
    return sum;
}

}  // namespace kora::server
