/*
 * Packets travel between one server and its clients through in-memory queues, one for each
 * direction of a link, held in a State that the network and its endpoints share. A send stamps the
 * packet with an arrival time and sorts it into the receiver's queue; a Poll on the receiving side
 * drains what the clock says is due and turns it into events. Nothing is delivered between polls,
 * so each side must be polled to see a handshake or disconnect. There is no locking, so the
 * endpoints of a network must not be used from several threads at once.
 */
#include "platform/net/loopback_transport.h"

#include <algorithm>
#include <deque>
#include <map>
#include <random>

namespace kora::net {

namespace {

struct Packet {
    enum class Kind : uint8_t { Connect, Data, Disconnect };
    Kind kind = Kind::Data;
    double at = 0.0;
    uint64_t order = 0;  // global send order, breaks ties between equal arrival times
    Channel channel = Channel::Reliable;
    uint64_t sequence = 0;
    DisconnectCause cause = DisconnectCause::None;
    std::vector<uint8_t> bytes;
};

struct Direction {
    std::deque<Packet> queue;  // kept sorted by (at, order)
    double lastReliableAt = 0.0;
    uint64_t nextUnreliable = 1;
    // Starts at 0 while numbering starts at 1, so the first unreliable packet passes the check in
    // Drain.
    uint64_t lastUnreliableDelivered = 0;
};

struct Link {
    Direction toServer;
    Direction toClient;
    // Turns false when either side disconnects. The link stays in the map until its queues are
    // empty, so the Disconnect packet can still be delivered.
    bool open = true;
};

void Insert(Direction& d, Packet p) {
    // A packet arriving at the same time as others goes behind them. With 1.0, 1.2 and 1.5 queued,
    // a newer one at 1.2 lands just before 1.5.
    auto it = std::upper_bound(d.queue.begin(), d.queue.end(), p, [](const Packet& a, const Packet& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
    });
    d.queue.insert(it, std::move(p));
}

}  // namespace

struct LoopbackNetwork::State {
    Clock clock;
    std::mt19937_64 rng;
    LinkConditions conditions;
    bool serverAlive = false;
    PeerId nextPeer = 1;
    uint64_t nextOrder = 1;
    std::map<PeerId, Link> links;
    uint64_t serverBytesSent = 0;
    uint64_t serverBytesReceived = 0;

    double Delay() {
        double d = conditions.latency;
        if (conditions.jitter > 0.0) d += std::uniform_real_distribution<double>(0.0, conditions.jitter)(rng);
        return d;
    }

    // Returns false when the packet was lost.
    bool Push(Direction& d, Packet p) {
        const double now = clock();
        p.order = nextOrder++;
        if (p.kind == Packet::Kind::Data && p.channel == Channel::Unreliable) {
            // The number is taken before the loss roll, so a lost packet leaves a gap, which Drain
            // tolerates because it only asks for a higher number.
            p.sequence = d.nextUnreliable++;
            if (conditions.loss > 0.0 &&
                std::uniform_real_distribution<double>(0.0, 1.0)(rng) < conditions.loss)
                return false;
            p.at = now + Delay();
        } else {
            // Reliable traffic (and connection control) never overtakes what was sent before it.
            p.at = std::max(now + Delay(), d.lastReliableAt);
            // A packet sent at 1.00 with latency 0.20 arrives at 1.20. If latency then falls to
            // 0.05, one sent at 1.01 would arrive at 1.06 but is held to 1.20, and order puts it
            // second.
            d.lastReliableAt = p.at;
        }
        Insert(d, std::move(p));
        return true;
    }

    // Moves due packets out of d; drops unreliable ones older than one already delivered.
    void Drain(Direction& d, double now, std::vector<Packet>& out) {
        while (!d.queue.empty() && d.queue.front().at <= now) {
            Packet p = std::move(d.queue.front());
            d.queue.pop_front();
            if (p.kind == Packet::Kind::Data && p.channel == Channel::Unreliable) {
                // With jitter, packet 5 may come due before packet 4; once 5 is delivered, 4 is
                // discarded here.
                if (p.sequence <= d.lastUnreliableDelivered) continue;
                d.lastUnreliableDelivered = p.sequence;
            }
            out.push_back(std::move(p));
        }
    }
};

namespace {

using State = LoopbackNetwork::State;

TransportEvent ToEvent(PeerId peer, Packet&& p) {
    TransportEvent ev;
    ev.peer = peer;
    ev.channel = p.channel;
    ev.cause = p.cause;
    switch (p.kind) {
        case Packet::Kind::Connect:
            ev.type = TransportEvent::Type::Connected;
            break;
        case Packet::Kind::Disconnect:
            ev.type = TransportEvent::Type::Disconnected;
            break;
        case Packet::Kind::Data:
            ev.type = TransportEvent::Type::Received;
            ev.bytes = std::move(p.bytes);
            break;
    }
    return ev;
}

class LoopbackServer final : public ServerTransport {
  public:
    explicit LoopbackServer(std::shared_ptr<State> s) : s_(std::move(s)) { s_->serverAlive = true; }
    ~LoopbackServer() override { s_->serverAlive = false; }

    void Poll(std::vector<TransportEvent>& events) override {
        const double now = s_->clock();
        due_.clear();
        for (auto& [peer, link] : s_->links) {
            const size_t first = due_.size();
            std::vector<Packet> got;
            s_->Drain(link.toServer, now, got);
            for (auto& p : got)
                due_.push_back({peer, std::move(p)});
            (void)first;
        }
        // Links are drained one after another in peer order, so their packets are merged here into
        // arrival order across peers.
        std::stable_sort(due_.begin(), due_.end(), [](const auto& a, const auto& b) {
            return a.second.at < b.second.at ||
                   (a.second.at == b.second.at && a.second.order < b.second.order);
        });
        for (auto& [peer, p] : due_) {
            if (p.kind == Packet::Kind::Data) s_->serverBytesReceived += p.bytes.size();
            events.push_back(ToEvent(peer, std::move(p)));
        }
        // Links closed from both sides and fully drained can go.
        for (auto it = s_->links.begin(); it != s_->links.end();) {
            // Waiting for both queues lets a client that the server disconnected still find its
            // link, and the cause, in a later Poll.
            if (!it->second.open && it->second.toServer.queue.empty() && it->second.toClient.queue.empty())
                it = s_->links.erase(it);
            else
                ++it;
        }
    }

    void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override {
        auto it = s_->links.find(peer);
        if (it == s_->links.end() || !it->second.open) return;
        Packet p;
        p.channel = channel;
        p.bytes.assign(bytes.begin(), bytes.end());
        s_->serverBytesSent += bytes.size();
        s_->Push(it->second.toClient, std::move(p));
    }

    void Disconnect(PeerId peer, DisconnectCause cause) override {
        auto it = s_->links.find(peer);
        if (it == s_->links.end() || !it->second.open) return;
        it->second.open = false;
        // What the client had in flight is discarded, so later polls report nothing more from this
        // peer. toClient is kept: reliable data already sent arrives before the Disconnect.
        it->second.toServer.queue.clear();
        Packet p;
        p.kind = Packet::Kind::Disconnect;
        p.cause = cause;
        s_->Push(it->second.toClient, std::move(p));
    }

    uint64_t BytesSent() const override { return s_->serverBytesSent; }
    uint64_t BytesReceived() const override { return s_->serverBytesReceived; }

  private:
    std::shared_ptr<State> s_;
    std::vector<std::pair<PeerId, Packet>> due_;
};

class LoopbackClient final : public ClientTransport {
  public:
    explicit LoopbackClient(std::shared_ptr<State> s) : s_(std::move(s)) {}
    ~LoopbackClient() override {
        if (peer_ && state_ != Conn::Closed) Disconnect(DisconnectCause::ClientTimeout);
    }

    bool Connect() override {
        // An endpoint connects once: Closed never goes back to Idle, so a new attempt needs a new
        // client.
        if (state_ != Conn::Idle) return false;
        if (!s_->serverAlive) {
            // The attempt counts as started, and its failure comes as an event from the next Poll,
            // where callers already handle disconnects.
            failPending_ = true;
            state_ = Conn::Closed;
            return true;
        }
        peer_ = s_->nextPeer++;
        Link& link = s_->links[peer_];
        Packet c;
        c.kind = Packet::Kind::Connect;
        s_->Push(link.toServer, std::move(c));
        // The client learns of the connection one round trip later.
        Packet ack;
        ack.kind = Packet::Kind::Connect;
        s_->Push(link.toClient, std::move(ack));
        // Push gave the ack one trip's delay; the second is added by hand. With latency 0.05 and
        // no jitter, the server sees the connection after 0.05 and the client after 0.10. The
        // queue is new, so back() is the ack.
        link.toClient.queue.back().at += s_->conditions.latency;
        // Without this, reliable data the server sends right after accepting could arrive before
        // the client's Connected event.
        link.toClient.lastReliableAt = link.toClient.queue.back().at;
        state_ = Conn::Connecting;
        return true;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        if (failPending_) {
            failPending_ = false;
            TransportEvent ev;
            ev.type = TransportEvent::Type::Disconnected;
            ev.cause = DisconnectCause::ConnectFailed;
            events.push_back(std::move(ev));
            return;
        }
        if (!peer_ || state_ == Conn::Closed) return;
        auto it = s_->links.find(peer_);
        if (it == s_->links.end()) return;
        got_.clear();
        s_->Drain(it->second.toClient, s_->clock(), got_);
        for (auto& p : got_) {
            if (p.kind == Packet::Kind::Connect) state_ = Conn::Connected;
            if (p.kind == Packet::Kind::Disconnect) state_ = Conn::Closed;
            events.push_back(ToEvent(0, std::move(p)));
            // Packets drained behind the Disconnect are dropped, so Disconnected is the last event
            // a client reports.
            if (state_ == Conn::Closed) break;
        }
        if (state_ != Conn::Closed && !s_->serverAlive) {
            state_ = Conn::Closed;
            TransportEvent ev;
            ev.type = TransportEvent::Type::Disconnected;
            ev.cause = DisconnectCause::ServerTimeout;
            events.push_back(std::move(ev));
        }
    }

    void Send(Channel channel, std::span<const uint8_t> bytes) override {
        // Sending while Connecting is allowed: reliable data queues behind the Connect packet and
        // reaches the server after it.
        if (!peer_ || state_ == Conn::Closed) return;
        auto it = s_->links.find(peer_);
        if (it == s_->links.end() || !it->second.open) return;
        Packet p;
        p.channel = channel;
        p.bytes.assign(bytes.begin(), bytes.end());
        s_->Push(it->second.toServer, std::move(p));
    }

    void Disconnect(DisconnectCause cause) override {
        if (state_ == Conn::Closed || !peer_) {
            state_ = Conn::Closed;
            return;
        }
        state_ = Conn::Closed;
        auto it = s_->links.find(peer_);
        if (it == s_->links.end()) return;
        // A closed client no longer drains its link, so packets left here would keep the server
        // from ever erasing it.
        it->second.toClient.queue.clear();
        if (it->second.open) {
            Packet p;
            p.kind = Packet::Kind::Disconnect;
            p.cause = cause;
            s_->Push(it->second.toServer, std::move(p));
        }
        it->second.open = false;
    }

    bool IsConnected() const override { return state_ == Conn::Connected; }

  private:
    enum class Conn : uint8_t { Idle, Connecting, Connected, Closed };
    std::shared_ptr<State> s_;
    PeerId peer_ = 0;
    Conn state_ = Conn::Idle;
    bool failPending_ = false;
    std::vector<Packet> got_;
};

}  // namespace

LoopbackNetwork::LoopbackNetwork(Clock clock, uint64_t seed) : state_(std::make_shared<State>()) {
    state_->clock = std::move(clock);
    state_->rng.seed(seed);
}

LoopbackNetwork::~LoopbackNetwork() = default;

void LoopbackNetwork::SetConditions(const LinkConditions& conditions) {
    state_->conditions = conditions;
}
const LinkConditions& LoopbackNetwork::Conditions() const {
    return state_->conditions;
}

std::unique_ptr<ServerTransport> LoopbackNetwork::CreateServer() {
    if (state_->serverAlive) return nullptr;
    return std::make_unique<LoopbackServer>(state_);
}

std::unique_ptr<ClientTransport> LoopbackNetwork::CreateClient() {
    return std::make_unique<LoopbackClient>(state_);
}

}  // namespace kora::net
