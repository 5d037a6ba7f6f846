/*
 * Carries messages over UDP with ENet, behind the ServerTransport and ClientTransport interfaces.
 * On the server, Poll turns ENet events into transport events, and Handle ties each connection to
 * a PeerBox that counts its unacknowledged reliable bytes, so Send can cut off a peer that falls
 * behind. Connect requests pass Intercept first, which bounds unfinished handshakes using counts
 * that SweepHandshakes rebuilds from ENet's slots. Open has to succeed before the server is used,
 * and a client object connects at most once.
 */
#include "platform/net/enet_transport.h"

#include "platform/net/enet_pool.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace kora::net {

namespace {

// Channel values double as ENet channel numbers, so each must stay below this count; both receive
// paths drop packets on higher channels.
constexpr size_t kChannels = 2;
// ENet reads up to 256 datagrams per service call.
constexpr int kBatchesPerPoll = 4;

// enet_initialize only sets up the socket layer on POSIX; pairing it per host keeps ENet's own reference
// count.
struct EnetLibrary {
    EnetLibrary() { ok = InitialiseEnetWithPool(); }
    ~EnetLibrary() {
        if (ok) enet_deinitialize();
    }
    bool ok = false;
};

// ENet copies the bytes, so the caller's buffer is free again on return. Without the reliable flag
// a packet may be lost, and one that arrives late is discarded.
ENetPacket* MakePacket(Channel channel, std::span<const uint8_t> bytes) {
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(bytes.data(), bytes.size(), flags);
}

// ENet reports zero when a connection ends without a reason from the other side, as in a timeout,
// so zero takes the fallback. Values past the last known cause do too, which keeps the cast within
// the enum.
DisconnectCause CauseFromData(enet_uint32 data, DisconnectCause fallback) {
    if (data == 0 || data > static_cast<enet_uint32>(kLastDisconnectCause)) return fallback;
    return static_cast<DisconnectCause>(data);
}

// What the server keeps per connected peer. Reliable packets point at it to count what is still
// unacknowledged; it lives until the peer is gone and the last of its packets was freed.
struct PeerBox {
    PeerId id = 0;
    ENetPeer* peer = nullptr;
    // Raised in Send and lowered in FreeCounted; compared with maxQueuedBytes after each reliable
    // send.
    size_t queued = 0;   // reliable bytes handed to ENet and not yet acknowledged
    size_t packets = 0;  // packets that still point here
    bool gone = false;

    // May delete the box, so callers must not touch it afterwards. Both conditions are needed: an
    // idle live peer has no packets, and a dropped one may still have packets pointing here.
    void Release() {
        if (gone && packets == 0) delete this;
    }
};

// ENet calls this whenever it frees a reliable packet, whether it was acknowledged, thrown away
// with its peer or refused by enet_peer_send, so each packet is subtracted exactly once.
void FreeCounted(ENetPacket* packet) {
    auto* box = static_cast<PeerBox*>(packet->userData);
    if (!box) return;
    box->queued -= packet->dataLength;
    --box->packets;
    box->Release();
}

// Recognises a datagram whose first command asks for a new connection. Such a sender has no peer
// number yet and uses the maximum, 0xFFF. For example, a start of 8F FF gives 0xFFF once the flag
// and session bits are masked off; the sent-time flag 0x8000 makes the header 4 bytes long, so the
// command is read from data[4].
bool IsConnectDatagram(const enet_uint8* data, size_t length) {
    if (length < 2) return false;
    const enet_uint16 peerId = static_cast<enet_uint16>((data[0] << 8) | data[1]);
    if ((peerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) !=
        ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    const size_t header = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    return length > header && (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

class EnetServer;
// The server whose host is being serviced on this thread, for ENet's intercept hook, which has no context
// argument. Set only for the duration of our own calls into ENet.
thread_local EnetServer* servicing = nullptr;

// A box stays in peers_ exactly as long as the service knows the peer, and for that time the ENet
// peer's data field points back at it. Dropping a peer clears both links before the box is
// forgotten.
class EnetServer final : public ServerTransport {
  public:
    bool Open(const EnetServerOptions& o, std::string& error) {
        options_ = o;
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
        const size_t slots = o.maxPeers + 16;
        if (o.maxPeers > kMaxPeersPerHost) {
            error = "cannot serve " + std::to_string(o.maxPeers) + " peers on one UDP host (at most " +
                    std::to_string(kMaxPeersPerHost) + ")";
            return false;
        }
        // Cleared so that a failure that sets no errno is not reported with a stale reason.
        errno = 0;
        // With a shared port the host starts on an unbound socket, because SO_REUSEPORT has to be
        // set before binding and ENet would bind at once.
        host_ = enet_host_create(o.sharePort ? nullptr : &address, slots, kChannels, 0, 0);
        if (!host_) {
            error = "cannot bind UDP " + o.bind + ":" + std::to_string(o.port) + ": " +
                    (errno != 0 ? std::strerror(errno) : "out of memory");
            return false;
        }
        // On failure host_ stays set, and the destructor frees it.
        if (o.sharePort && !BindShared(address, error)) return false;
        nextId_ = o.firstPeerId;
        // Has to follow BindShared, which replaces the socket and would lose the option.
        enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, o.receiveBufferBytes);
        // Nothing the service accepts is larger than a message; bigger packets are dropped unassembled.
        host_->maximumPacketSize = 128 * 1024;
        host_->intercept = &EnetServer::Intercept;
        // One entry per ENet slot; SweepHandshakes indexes this without a bounds check.
        openingSince_.assign(host_->peerCount, {});
        return true;
    }

    // The host goes before the boxes: destroying it frees the remaining packets, whose callbacks
    // still write to their boxes. Only then has every packet count reached zero, so that Forget
    // deletes each box.
    ~EnetServer() override {
        if (!host_) return;
        Servicing scope(this);
        for (auto& [id, box] : peers_)
            enet_peer_disconnect_now(box->peer,
                                     static_cast<enet_uint32>(DisconnectCause::DisconnectByServerLogic));
        enet_host_flush(host_);
        enet_host_destroy(host_);
        for (auto& [id, box] : peers_)
            Forget(box);
    }

    uint16_t Port() const { return host_ ? host_->address.port : 0; }

    // Replaces the unbound socket ENet made with one bound to the shared port, set up as ENet sets its own.
    bool BindShared(const ENetAddress& address, std::string& error) {
        const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        const int on = 1;
        errno = 0;
        // The order matters: the option is set on a valid socket and before the bind, or the port
        // could not be shared.
        if (socket == ENET_SOCKET_NULL || setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
            enet_socket_bind(socket, &address) != 0) {
            error = "cannot bind UDP " + options_.bind + ":" + std::to_string(options_.port) + ": " +
                    (errno != 0 ? std::strerror(errno) : "no socket");
            if (socket != ENET_SOCKET_NULL) enet_socket_destroy(socket);
            return false;
        }
        // Poll counts on reads that return at once; a blocking socket would stall the caller's
        // loop.
        enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
        enet_socket_set_option(socket, ENET_SOCKOPT_SNDBUF, ENET_HOST_SEND_BUFFER_SIZE);
        // The old socket is closed only after the new one is bound, so a failed bind leaves the
        // host intact. From here the host owns the new one and closes it when destroyed.
        enet_socket_destroy(host_->socket);
        host_->socket = socket;
        // Reads back the bound address, so that Port gives the real port when 0 was requested.
        if (enet_socket_get_address(socket, &host_->address) < 0) host_->address = address;
        return true;
    }
    EnetServerStats Counters() const {
        EnetServerStats s = stats_;
        s.connected = peers_.size();
        return s;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        // Lets Intercept find this server while ENet reads datagrams.
        Servicing scope(this);
        // Disconnects recorded by Overflow between polls come out first, ahead of anything read
        // now.
        for (auto& ev : pending_)
            events.push_back(std::move(ev));
        pending_.clear();
        // Read what the socket holds, a bounded number of ENet batches at a time: the service handles and
        // flushes between them, and its loop comes straight back while the socket stays readable, so nothing
        // waits in the kernel's buffer for a sleep (a flood would push acknowledgements of connected peers
        // out of it) and replies are not held back behind a long read.
        int batches = 0;
        ENetEvent ev;
        while (true) {
            const int got = enet_host_service(host_, &ev, 0);
            if (got < 0) break;
            if (got == 0) {
                // Only a call that yields no event counts as a batch, so the fourth such call ends
                // the poll even if the socket is still readable.
                if (++batches >= kBatchesPerPoll || !Readable()) break;
                continue;
            }
            Handle(ev, events);
        }
        SweepHandshakes();
    }

    void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override {
        auto it = peers_.find(peer);
        // A peer may have gone since the caller last polled, so an unknown id is ignored.
        if (it == peers_.end()) return;
        PeerBox* box = it->second;
        Servicing scope(this);
        ENetPacket* packet = MakePacket(channel, bytes);
        if (!packet) return;
        if (channel == Channel::Reliable) {
            // Counted before the send, because destroying a refused packet runs FreeCounted. With
            // 900 bytes queued, a 200-byte packet raises the count to 1100, and a refusal brings
            // it back to 900.
            packet->userData = box;
            packet->freeCallback = &FreeCounted;
            box->queued += packet->dataLength;
            ++box->packets;
        }
        if (enet_peer_send(box->peer, static_cast<enet_uint8>(channel), packet) != 0) {
            enet_packet_destroy(packet);
            return;
        }
        // Exactly maxQueuedBytes is still allowed. The packet that crosses the bound has already
        // been handed over, and Overflow then discards it with the rest.
        if (box->queued > options_.maxQueuedBytes) Overflow(peer);
    }

    void SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const uint8_t> bytes) override {
        // Reliable packets count against their peer's queue bound, so each peer gets its own.
        if (channel == Channel::Reliable || peers.size() < 2) {
            for (PeerId p : peers)
                Send(p, channel, bytes);
            return;
        }
        Servicing scope(this);
        ENetPacket* packet = MakePacket(channel, bytes);
        if (!packet) return;
        // All peers share one packet, so the payload is copied once however many there are. Ids no
        // longer connected are skipped.
        for (PeerId p : peers) {
            auto it = peers_.find(p);
            if (it != peers_.end())
                enet_peer_send(it->second->peer, static_cast<enet_uint8>(channel), packet);
        }
        // ENet holds a reference per queued send; a packet no peer took is ours to free.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }

    // Messages already queued are still delivered before the connection closes, unlike in
    // Overflow. The box can therefore outlive its map entry until ENet frees the last of them. The
    // caller gets no Disconnected event for a peer it dropped itself.
    void Disconnect(PeerId peer, DisconnectCause cause) override {
        auto it = peers_.find(peer);
        if (it == peers_.end()) return;
        Servicing scope(this);
        PeerBox* box = it->second;
        // Cleared first, so later packets and the final disconnect event of this peer find no box
        // and are dropped silently.
        box->peer->data = nullptr;
        enet_peer_disconnect_later(box->peer, static_cast<enet_uint32>(cause));
        peers_.erase(it);
        Forget(box);
    }

    void Flush() override {
        Servicing scope(this);
        enet_host_flush(host_);
    }
    // Takes the buffers out of events the caller has finished with, so their bytes must not be
    // read afterwards. With both limits reached, 8192 buffers of 2048 bytes, the spares hold 16
    // MiB.
    void Recycle(std::vector<TransportEvent>& events) override {
        for (auto& ev : events)
            if (ev.bytes.capacity() > 0 && ev.bytes.capacity() <= kSpareBytes &&
                spare_.size() < kSpareBuffers)
                spare_.push_back(std::move(ev.bytes));
    }
    // host_ needs no check here, since CreateEnetServer hands out only servers whose Open
    // succeeded.
    uint64_t BytesSent() const override { return host_->totalSentData; }
    uint64_t BytesReceived() const override { return host_->totalReceivedData; }
    std::vector<int> Handles() const override { return {static_cast<int>(host_->socket)}; }

  private:
    struct Servicing {
        // Saves the previous server instead of assuming none, so nested scopes and several servers
        // on one thread restore correctly.
        explicit Servicing(EnetServer* s) : previous(servicing) { servicing = s; }
        ~Servicing() { servicing = previous; }
        EnetServer* previous;
    };

    static PeerBox* BoxOf(ENetPeer* peer) { return static_cast<PeerBox*>(peer->data); }

    // Call this only once no map lookup or ENet peer can lead to the box again. It is deleted here
    // if no packets are left, otherwise by the callback of its last packet.
    static void Forget(PeerBox* box) {
        box->gone = true;
        box->peer = nullptr;
        box->Release();
    }

    void Handle(const ENetEvent& ev, std::vector<TransportEvent>& events) {
        PeerBox* box = BoxOf(ev.peer);
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                auto* fresh = new PeerBox;
                fresh->id = nextId_;
                // The stride keeps ids of cooperating hosts apart: with a stride of 2, a host
                // starting at 1 gives out 1, 3, 5 and one starting at 2 gives out 2, 4, 6.
                nextId_ += options_.peerIdStride;
                fresh->peer = ev.peer;
                ev.peer->data = fresh;
                // A peer that acknowledges nothing is dropped after 15 seconds at the latest, or
                // from 5 seconds on once ENet's retry back-off has passed the limit of 32.
                enet_peer_timeout(ev.peer, 32, 5000, 15000);
                peers_[fresh->id] = fresh;
                TransportEvent t;
                t.type = TransportEvent::Type::Connected;
                t.peer = fresh->id;
                events.push_back(std::move(t));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                if (box && ev.channelID < kChannels) {
                    TransportEvent t;
                    t.type = TransportEvent::Type::Received;
                    t.peer = box->id;
                    t.channel = static_cast<Channel>(ev.channelID);
                    // A recycled buffer keeps its capacity, so the assign below often needs no
                    // allocation.
                    if (!spare_.empty()) {
                        t.bytes = std::move(spare_.back());
                        spare_.pop_back();
                    }
                    t.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                    events.push_back(std::move(t));
                }
                // A received packet belongs to us, so it is freed even when its content was
                // ignored.
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Peers dropped by the service were unlinked already and report nothing.
                if (box && peers_.erase(box->id)) {
                    TransportEvent t;
                    t.type = TransportEvent::Type::Disconnected;
                    t.peer = box->id;
                    t.cause = CauseFromData(ev.data, DisconnectCause::ClientTimeout);
                    events.push_back(std::move(t));
                    // Comes after the event is filled in, because it may delete the box that the
                    // id is read from.
                    Forget(box);
                }
                // ENet reuses the slot, and the pointer left in it could refer to a deleted box.
                ev.peer->data = nullptr;
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    // A peer that does not take its reliable traffic: drop what is queued for it and tell it why.
    void Overflow(PeerId id) {
        // Used without an end check: Send has just found this id.
        auto it = peers_.find(id);
        PeerBox* box = it->second;
        box->peer->data = nullptr;
        // Throws away the queued packets at once, running FreeCounted for each. The box is not yet
        // marked gone, so it survives until Forget below.
        enet_peer_disconnect(box->peer, static_cast<enet_uint32>(DisconnectCause::SendQueueFull));
        peers_.erase(it);
        Forget(box);
        ++stats_.queueOverflows;
        TransportEvent t;
        t.type = TransportEvent::Type::Disconnected;
        t.peer = id;
        t.cause = DisconnectCause::SendQueueFull;
        // Send has no event list to write to, so the event waits for the next Poll.
        pending_.push_back(std::move(t));
    }

    bool Readable() const {
        pollfd p{static_cast<int>(host_->socket), POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }

    // Unfinished handshakes: counted per source address for the intercept, reset when they take too long.
    void SweepHandshakes() {
        const auto now = std::chrono::steady_clock::now();
        if (now < nextSweep_) return;
        // Each sweep walks every slot, so it runs at most once in 50 milliseconds however often
        // Poll is called.
        nextSweep_ = now + std::chrono::milliseconds(50);
        // Intercept counts requests as they arrive, including repeats and ones that never become a
        // peer. Counting afresh from the slots corrects that and releases finished handshakes.
        halfOpen_.clear();
        halfOpenTotal_ = 0;
        size_t timedOut = 0;
        const auto limit = std::chrono::duration<double>(options_.halfOpenTimeout);
        for (size_t i = 0; i < host_->peerCount; ++i) {
            ENetPeer* peer = &host_->peers[i];
            const bool opening = peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                 peer->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                 peer->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
            auto& since = openingSince_[i];  // sized in Open
            if (!opening) {
                since = {};
                continue;
            }
            // A default time marks a slot with no handshake. The clock starts at the first sweep
            // that sees one: with a limit of 2 seconds, a slot first seen at 10.0 is reset by the
            // first sweep after 12.0.
            if (since == std::chrono::steady_clock::time_point{}) since = now;
            if (now - since > limit) {
                // Sends nothing and raises no event. No box needs forgetting, because Handle
                // creates one only when the handshake is complete.
                enet_peer_reset(peer);
                since = {};
                ++timedOut;
                continue;
            }
            // Keyed by address without the port, so one machine cannot get round its bound by
            // using many ports.
            ++halfOpen_[peer->address.host];
            ++halfOpenTotal_;
        }
        if (timedOut > 0) {
            stats_.handshakesTimedOut += timedOut;
            Note("handshakes not finished in time were reset", timedOut, now);
        }
        if (ignoredSinceNote_ > 0) {
            Note("connect requests over the half-open bounds were ignored", ignoredSinceNote_, now);
            ignoredSinceNote_ = 0;
        }
    }

    // Connect floods would otherwise log a line per datagram; one line a second at most, with the count.
    void Note(const char* what, size_t count, std::chrono::steady_clock::time_point now) {
        // Counts that may not be logged yet are kept. If 3 are logged at 0 seconds and 5 more
        // arrive at 0.4, a further 2 at 1.1 produce a line saying 7. Nothing is written until a
        // later call arrives.
        notes_[what] += count;
        if (now < nextNote_) return;
        nextNote_ = now + std::chrono::seconds(1);
        for (auto& [text, n] : notes_)
            if (n > 0 && options_.log) options_.log(LogLevel::Warning, std::to_string(n) + " " + text);
        notes_.clear();
    }

    // ENet calls this for every datagram before handling it; 1 drops it.
    static int Intercept(ENetHost* host, ENetEvent*) {
        EnetServer* self = servicing;
        // Without a matching server there are no counts to check, so the datagram goes through.
        if (!self || self->host_ != host) return 0;
        // Checked before ENet sees the request: ENet walks every peer slot for each one it handles.
        if (!IsConnectDatagram(host->receivedData, host->receivedDataLength)) return 0;
        size_t& fromAddress = self->halfOpen_[host->receivedAddress.host];
        // Compared before counting, so a bound of 4 lets requests through at counts 0 to 3 and
        // drops the fifth.
        if (fromAddress >= self->options_.maxHalfOpenPerAddress ||
            self->halfOpenTotal_ >= self->options_.maxHalfOpen) {
            ++self->stats_.connectsIgnored;
            ++self->ignoredSinceNote_;
            return 1;
        }
        // Counted at once, since a burst can arrive within one batch, long before the next sweep.
        ++fromAddress;
        ++self->halfOpenTotal_;
        return 0;
    }

    // Released after the destructor body has destroyed the host, so ENet is still initialised
    // while the host is torn down.
    EnetLibrary lib_;
    EnetServerOptions options_;
    ENetHost* host_ = nullptr;
    PeerId nextId_ = 1;
    // Owns the boxes of connected peers; a box removed from here lives on only for its outstanding
    // packets.
    std::unordered_map<PeerId, PeerBox*> peers_;
    std::vector<TransportEvent> pending_;
    // Byte buffers of handled events, refilled by the next reads; large ones are not kept.
    static constexpr size_t kSpareBuffers = 8192;
    static constexpr size_t kSpareBytes = 2048;
    std::vector<std::vector<uint8_t>> spare_;
    std::unordered_map<enet_uint32, size_t> halfOpen_;  // source address -> unfinished handshakes
    size_t halfOpenTotal_ = 0;
    std::vector<std::chrono::steady_clock::time_point> openingSince_;  // per slot: handshake first seen
    std::chrono::steady_clock::time_point nextSweep_{};
    std::chrono::steady_clock::time_point nextNote_{};
    std::map<std::string, size_t> notes_;
    size_t ignoredSinceNote_ = 0;
    EnetServerStats stats_;
};

// The state moves from Idle to Connecting, Connected, Closing and Closed, and may skip steps but
// never returns to Idle, so a new connection needs a new object.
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
            // Each call waits up to 100 milliseconds, and the loop ends at the first one without
            // an event or when the disconnect is confirmed. It also runs if Disconnect was called
            // earlier and is still unconfirmed.
            while (enet_host_service(host_, &ev, 100) > 0) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) break;
            }
        }
        enet_host_destroy(host_);
    }

    // Returns false only if the object was already used or ENet did not initialise. Other failures
    // return true and reach the caller through Poll as ConnectFailed, the same way as a server
    // that does not answer.
    bool Connect() override {
        if (state_ != Conn::Idle || !lib_.ok) return false;
        ENetAddress address;
        // Failure is assumed up front and taken back once every step has succeeded, so each early
        // return leaves the right state behind.
        failPending_ = true;
        state_ = Conn::Closed;
        if (enet_address_set_host(&address, hostName_.c_str()) != 0) return true;
        address.port = port_;
        host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
        if (!host_) return true;
        // Only starts the handshake; Poll has to be called to carry it through.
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
                    // Messages that arrive after Disconnect was called are dropped.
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
                    // Both flags are read before the state is overwritten. A connection in Closing
                    // ends without an event, because the caller asked for it.
                    const bool wasOpen = state_ == Conn::Connected || state_ == Conn::Connecting;
                    const bool connected = state_ == Conn::Connected;
                    state_ = Conn::Closed;
                    // ENet has reset this peer, so Disconnect and the destructor must not use it
                    // again.
                    peer_ = nullptr;
                    if (wasOpen) {
                        TransportEvent t;
                        t.type = TransportEvent::Type::Disconnected;
                        // The reason the server sent counts only after a completed connection;
                        // before that the cause is ConnectFailed whatever the data says.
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
            // Sent straight away, since the caller may not poll again. Reliable messages still
            // queued are discarded by the disconnect.
            enet_host_flush(host_);
            state_ = Conn::Closing;
            return;
        }
        // Called before Connect, this also makes a later Connect return false.
        state_ = Conn::Closed;
    }

    void Flush() override {
        if (host_) enet_host_flush(host_);
    }
    bool IsConnected() const override { return state_ == Conn::Connected; }
    // No host exists before Connect or when creating it failed, so the counters read zero then.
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
    // On failure the half-opened server is destroyed here, and error holds the reason.
    if (!server->Open(options, error)) return nullptr;
    return server;
}

uint16_t EnetServerPort(const ServerTransport& server) {
    // Any other kind of transport yields port 0 here and empty counters below, so callers need not
    // know which one they hold.
    const auto* enet = dynamic_cast<const EnetServer*>(&server);
    return enet ? enet->Port() : 0;
}

EnetServerStats EnetServerCounters(const ServerTransport& server) {
    const auto* enet = dynamic_cast<const EnetServer*>(&server);
    return enet ? enet->Counters() : EnetServerStats{};
}

std::unique_ptr<ClientTransport> CreateEnetClient(const std::string& host, uint16_t port) {
    return std::make_unique<EnetClient>(host, port);
}

}  // namespace kora::net
