/*
 * Runs the server side of a room service: each Tick polls the transport, turns its events into
 * peer records and decoded operations, and sends responses and events back. A received message
 * passes a rate limit, then either Relay takes it or it is decoded into a Request and sent by
 * Handle to one handler. Handlers report a broken request through Request::bad, which costs the
 * peer its connection, and an ordinary refusal through Respond. Peers point to their room by
 * number, and a room is erased when its last actor leaves. Changes to a room's listing are
 * collected during the tick and sent to lobby peers near its end.
 */
#include "platform/net/service.h"

#include <sodium.h>

#include <algorithm>

namespace kora::net {

// A decoded operation with typed parameter access. A parameter of the wrong type marks the request bad, which
// drops the peer: well-behaved clients never send one.
struct Service::Request {
    Message message;
    Channel channel = Channel::Reliable;
    // Holds the first problem found; later ones do not overwrite it. Handlers must test it after
    // reading their parameters and before acting on them, and OnReceived drops the peer when it is
    // not empty.
    std::string bad;

    template <typename T>
    const T* Get(Param p, const char* what) {
        // An absent parameter gives null without marking the request, so the caller decides
        // whether that is an error. The pointer refers to data held by message, so message has to
        // outlive its use.
        const Value* v = message.Find(Key(p));
        if (!v) return nullptr;
        const T* t = v->As<T>();
        if (!t && bad.empty()) bad = std::string(what) + " has the wrong type";
        return t;
    }
    template <typename T>
    const T* Need(Param p, const char* what) {
        // Get has already recorded a wrong type by the time this returns null, so "is missing" is
        // written just when the parameter was really absent.
        const T* t = Get<T>(p, what);
        if (!t && bad.empty()) bad = std::string(what) + " is missing";
        return t;
    }
    template <typename T>
    T Or(Param p, const char* what, T fallback) {
        // A wrong type also yields the fallback, but with bad set. That is why a handler may not
        // use the result until it has checked bad.
        const T* t = Get<T>(p, what);
        return t ? *t : fallback;
    }
};

namespace {

Message Event(EventCode code) {
    return Message(Code(code));
}

// Keyed hash of a join secret, 32 bytes long. Two results can be compared only if both were made
// with the same key, which CheckSecret ensures by using secretKey_ again.
std::array<uint8_t, 32> HashSecret(const std::array<uint8_t, 32>& key, const std::string& secret) {
    std::array<uint8_t, 32> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), key.data(), key.size());
    return out;
}

bool PropertiesWithinLimit(const ValueTable& t, size_t limit) {
    return t.size() <= limit;
}

// Levels of arrays and tables in a value (0 for a scalar).
size_t Nesting(const Value& v) {
    // An empty array or table still counts as one level. For [1, [2]] the items give 0 and 1, so
    // inner is 1 and the result is 2.
    size_t inner = 0;
    if (const auto* a = v.As<ValueArray>()) {
        for (const auto& item : *a)
            inner = std::max(inner, Nesting(item));
        return inner + 1;
    }
    if (const auto* t = v.As<ValueTable>()) {
        for (const auto& [k, item] : *t)
            inner = std::max(inner, Nesting(item));
        return inner + 1;
    }
    return 0;
}

// Room for one more joiner's entry that a write must leave in the join response.
constexpr size_t kJoinReserve = 1024;

// Erases the cached events `drop` picks, keeping the room's and the actors' byte counts.
template <class Pred>
void EraseCached(Room& room, Pred drop) {
    // Compacts in place: keep marks where the next surviving event goes, so survivors stay in
    // their original order, which the replay in Join depends on. With events A, B, C and B
    // dropped, C moves into B's slot and the last slot is cut off.
    auto keep = room.cache.begin();
    for (auto it = room.cache.begin(); it != room.cache.end(); ++it) {
        if (drop(*it)) {
            // The size subtracted is the one AddToCache stored in the event, not a new
            // measurement, so the totals return to exactly what they were before it was added.
            room.cacheBytes -= it->bytes;
            auto a = room.actorCacheBytes.find(it->actor);
            // An actor whose count falls to zero loses its entry, so the map does not keep growing
            // with actors that have nothing cached.
            if (a != room.actorCacheBytes.end() && (a->second -= it->bytes) == 0)
                room.actorCacheBytes.erase(a);
            continue;
        }
        // The test avoids moving an event onto itself while nothing has been dropped yet.
        if (keep != it) *keep = std::move(*it);
        ++keep;
    }
    room.cache.erase(keep, room.cache.end());
}

// Property values travel wrapped in actor and room-list entries (array, entry, table), two levels deeper
// than in the write; a value that would not fit there would make those messages undecodable for everyone.
bool PropertiesFitEntries(const ValueTable& t, const CodecLimits& limits) {
    // Works on each value by itself: with maxDepth 8, a value nested 5 levels passes (5 + 3 = 8)
    // and one nested 6 levels fails.
    for (const auto& [k, v] : t)
        if (Nesting(v) + 3 > limits.maxDepth) return false;
    return true;
}

}  // namespace

Service::Service(ServerTransport& transport, ServiceOptions options, Clock clock, LogSink log)
    : transport_(transport), options_(std::move(options)), clock_(std::move(clock)), log_(std::move(log)) {
    // The library has to be initialised before its other functions are used. It returns 1 when
    // that was already done, so only a negative result is a failure, and a second Service in the
    // same process still gets its own random key.
    if (sodium_init() < 0)
        Log(LogLevel::Error, "libsodium failed to initialise; join secrets use a fixed key");
    else
        randombytes_buf(secretKey_.data(), secretKey_.size());
}

void Service::Log(LogLevel level, const std::string& text) const {
    if (log_) log_(level, text);
}

ServiceStats Service::Stats() const {
    // The counters are copied from the running totals, while the peer and room counts are taken
    // from the containers at the moment of the call.
    ServiceStats s = stats_;
    s.peers = peers_.size();
    s.rooms = rooms_.size();
    return s;
}

std::vector<size_t> Service::RoomPlayerCounts() const {
    std::vector<size_t> out;
    out.reserve(rooms_.size());
    for (const auto& [name, room] : rooms_)
        out.push_back(room.actors.size());
    return out;
}

void Service::CountOut(uint8_t code, size_t bytes, size_t copies) {
    // Codes beyond the table share slot 0, so an unexpected code cannot index out of range. The
    // byte total counts every copy: 100 bytes sent to 3 peers add 300.
    const size_t at = code < stats_.messagesOut.size() ? code : 0;
    stats_.messagesOut[at] += copies;
    stats_.bytesOut[at] += bytes * copies;
}

const Room* Service::FindRoom(const std::string& name) const {
    auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : &it->second;
}

Service::Peer* Service::FindPeer(PeerId id) {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : &it->second;
}

Room* Service::RoomOf(const Peer& peer) {
    // Number 0 means the peer is in no room. The lookup goes by number and not by name, because a
    // name can be taken again by a later room while each new room draws a fresh number.
    if (peer.roomNumber == 0) return nullptr;
    auto it = roomsByNumber_.find(peer.roomNumber);
    return it == roomsByNumber_.end() ? nullptr : it->second;
}

// One pass of the service. Incoming events are handled first, then late peers are dropped, then
// lobby changes go out; Flush comes last so that what all these steps sent is covered by the same
// tick.
void Service::Tick() {
    ++stats_.ticks;
    events_.clear();
    transport_.Poll(events_);
    for (auto& ev : events_) {
        switch (ev.type) {
            case TransportEvent::Type::Connected:
                OnConnected(ev.peer);
                break;
            case TransportEvent::Type::Received:
                OnReceived(ev.peer, ev.channel, ev.bytes);
                break;
            case TransportEvent::Type::Disconnected:
                // A peer that Drop or OnConnected turned away is not in peers_, so a later
                // disconnect event for it is ignored here and is not counted a second time.
                if (Peer* p = FindPeer(ev.peer)) {
                    ++stats_.disconnects[static_cast<size_t>(ev.cause)];
                    if (ev.cause == DisconnectCause::SendQueueFull) {
                        // The transport gave up on a peer that did not take its traffic.
                        ++stats_.peersDropped;
                        Log(LogLevel::Warning,
                            "peer " + std::to_string(ev.peer) +
                                " dropped (SendQueueFull): it does not take what is sent to it");
                    } else {
                        Log(LogLevel::Info, "peer " + std::to_string(ev.peer) + " left (" +
                                                DisconnectCauseName(ev.cause) + ")");
                    }
                    // Leave needs the peer record to find its room and actor number, so it has to
                    // run before the record is erased.
                    Leave(*p);
                    peers_.erase(ev.peer);
                }
                break;
        }
    }
    // Must follow the loop, as the handlers read the received bytes through the events.
    transport_.Recycle(events_);
    events_.clear();
    SweepPeers(Now());
    SendLobbyUpdates();
    transport_.Flush();
}

void Service::SweepPeers(double now) {
    // Timeouts are seconds long; a few sweeps a second are enough and keep ticks from walking every peer.
    if (now < nextSweep_) return;
    // A timeout can therefore take effect about a quarter of a second late, plus the time to the
    // next tick.
    nextSweep_ = now + 0.25;
    // Drop erases from peers_, which would invalidate the iterator of a loop over it, so the ids
    // are gathered first. The two tests exclude each other through hello, so a peer is entered at
    // most once.
    std::vector<std::pair<PeerId, bool>> late;  // peer, greeted
    for (const auto& [id, p] : peers_) {
        // Before its hello a peer is measured from the moment it connected, so sending other
        // traffic does not extend the time it has to greet.
        if (!p.hello && now - p.connectedAt > options_.helloTimeout) late.emplace_back(id, false);
        if (p.hello && now - p.lastActivity > options_.idleTimeout) late.emplace_back(id, true);
    }
    for (const auto& [id, greeted] : late) {
        if (greeted)
            Drop(id, DisconnectCause::ClientTimeout,
                 "nothing received for " + std::to_string(static_cast<int>(options_.idleTimeout)) + " s");
        else
            Drop(id, DisconnectCause::DisconnectByServerLogic, "no hello in time");
    }
}

void Service::OnConnected(PeerId id) {
    // The limit is tested before a record is made. A refused peer has no entry in peers_, so
    // anything else that arrives from it in this batch is skipped by OnReceived.
    if (peers_.size() >= options_.maxPeers) {
        Log(LogLevel::Warning, "peer " + std::to_string(id) + " refused: peer limit reached");
        transport_.Disconnect(id, DisconnectCause::MaxCcuReached);
        ++stats_.peersDropped;
        ++stats_.disconnects[static_cast<size_t>(DisconnectCause::MaxCcuReached)];
        return;
    }
    Peer p;
    p.id = id;
    p.connectedAt = Now();
    // Starts the idle clock at the connection time, so that a peer is not taken for idle before
    // its first message has been handled.
    p.lastActivity = p.connectedAt;
    // The two buckets are independent: a burst of unreliable traffic does not use up the allowance
    // for reliable operations, and the reverse.
    p.reliable = RateLimiter(options_.reliableRate, options_.reliableBurst);
    p.stream = RateLimiter(options_.streamRate, options_.streamBurst);
    peers_[id] = std::move(p);
}

// Removes a peer from its room, the records and the transport, in that order. After the call,
// references to that Peer dangle, so a handler that drops its own peer must return without
// touching it. An unknown id does nothing, so a repeated drop is harmless.
void Service::Drop(PeerId id, DisconnectCause cause, const std::string& why) {
    Peer* p = FindPeer(id);
    if (!p) return;
    Log(LogLevel::Warning,
        "peer " + std::to_string(id) + " dropped (" + DisconnectCauseName(cause) + "): " + why);
    // Runs while the record still exists, and lets the remaining players of the room hear about
    // the departure.
    Leave(*p);
    peers_.erase(id);
    transport_.Disconnect(id, cause);
    ++stats_.peersDropped;
    ++stats_.disconnects[static_cast<size_t>(cause)];
}

void Service::OnReceived(PeerId id, Channel channel, std::span<const uint8_t> bytes) {
    Peer* peer = FindPeer(id);
    if (!peer) return;
    ++stats_.messagesReceived;
    const double now = Now();
    // The channel picks the bucket, not the operation: a stream sent reliably draws on the
    // reliable allowance.
    RateLimiter& bucket = channel == Channel::Unreliable ? peer->stream : peer->reliable;
    // Tested before any decoding, so a message over the rate costs little work. Going over the
    // limit ends the connection; the message is not just skipped.
    if (!bucket.Take(now)) {
        Drop(id, DisconnectCause::RateLimited, "more messages than the rate limit allows");
        return;
    }
    // When Relay returns true the message is finished. It is counted under the code in scan_ and
    // the decoding below is skipped, so the statistics and lastActivity have to be updated here as
    // well.
    if (Relay(*peer, channel, bytes)) {
        const uint8_t code = scan_.code() < stats_.messagesIn.size() ? scan_.code() : 0;
        ++stats_.messagesIn[code];
        stats_.bytesIn[code] += bytes.size();
        peer->lastActivity = now;
        return;
    }
    auto decoded = DecodeMessage(bytes, options_.limits);
    // Input that does not decode, or whose code lies outside the table, is counted in slot 0, so
    // its bytes still appear in the totals.
    const uint8_t code =
        decoded.ok() && decoded.value.code < stats_.messagesIn.size() ? decoded.value.code : 0;
    ++stats_.messagesIn[code];
    stats_.bytesIn[code] += bytes.size();
    if (!decoded.ok()) {
        Drop(id, DisconnectCause::ProtocolViolation, decoded.error);
        return;
    }
    // Set only once the message has decoded. A successful Relay does the same on its own path.
    peer->lastActivity = now;
    Request req;
    req.message = std::move(decoded.value);
    req.channel = channel;
    Handle(*peer, req);
    // The handler may have dropped the peer; look it up again.
    if (!req.bad.empty() && FindPeer(id))
        Drop(id, DisconnectCause::ProtocolViolation,
             "operation " + std::to_string(req.message.code) + ": " + req.bad);
}

// Checks what holds for all operations, then calls the handler. A handler either answers, ignores
// the request or sets req.bad; the drop that follows from req.bad happens in OnReceived after this
// returns, so the peer reference stays valid here.
void Service::Handle(Peer& peer, Request& req) {
    const auto op = static_cast<OpCode>(req.message.code);
    // Tested before the greeting, so even a hello is refused when it comes over the unreliable
    // channel.
    if (req.channel == Channel::Unreliable && op != OpCode::Stream) {
        req.bad = "only streams may use the unreliable channel";
        return;
    }
    if (!peer.hello && op != OpCode::Hello) {
        req.bad = "operation before hello";
        return;
    }
    switch (op) {
        case OpCode::Hello:
            OnHello(peer, req);
            return;
        case OpCode::JoinLobby:
            OnJoinLobby(peer, req);
            return;
        case OpCode::LeaveLobby:
            // Leaving the lobby without being in it is also answered with Ok.
            peer.inLobby = false;
            Respond(peer, req.message.code, ReturnCode::Ok);
            return;
        case OpCode::CreateRoom:
            OnCreateRoom(peer, req);
            return;
        case OpCode::JoinRoom:
            OnJoinRoom(peer, req);
            return;
        case OpCode::JoinRandom:
            OnJoinRandom(peer, req);
            return;
        case OpCode::LeaveRoom:
            if (peer.room.empty()) {
                Respond(peer, req.message.code, ReturnCode::NotInRoom);
                return;
            }
            // The actor is taken out of the room before the answer goes out, so the leaver gets
            // the response but not the Leave event sent to the others.
            Leave(peer);
            Respond(peer, req.message.code, ReturnCode::Ok);
            return;
        case OpCode::SetProperties:
            OnSetProperties(peer, req);
            return;
        case OpCode::SetNickName:
            OnSetNickName(peer, req);
            return;
        case OpCode::Instantiate:
            OnInstantiate(peer, req);
            return;
        case OpCode::Destroy:
            OnDestroy(peer, req);
            return;
        case OpCode::Rpc:
            OnRpc(peer, req);
            return;
        case OpCode::RaiseEvent:
            OnRaiseEvent(peer, req);
            return;
        case OpCode::Stream:
            OnStream(peer, req);
            return;
        case OpCode::SetMasterClient:
            OnSetMasterClient(peer, req);
            return;
        case OpCode::TimeSync:
            OnTimeSync(peer, req);
            return;
    }
    // Reached only when the code matches none of the cases, since each of them returns.
    req.bad = "unknown operation";
}

void Service::OnHello(Peer& peer, Request& req) {
    if (peer.hello) {
        req.bad = "second hello";
        return;
    }
    // These are copies, not pointers into the request, with an empty string standing in for a
    // parameter that was not sent.
    const std::string appId = req.Or<std::string>(Param::AppId, "application id", {});
    const std::string version = req.Or<std::string>(Param::AppVersion, "application version", {});
    const std::string nick = req.Or<std::string>(Param::NickName, "nick name", {});
    const std::string user = req.Or<std::string>(Param::UserId, "user id", {});
    if (!req.bad.empty()) return;
    // With no application id configured, any id is accepted. Drop destroys the peer record, which
    // is why the handler returns at once.
    if (!options_.appId.empty() && appId != options_.appId) {
        Drop(peer.id, DisconnectCause::InvalidAuthentication, "wrong application id");
        return;
    }
    // Set after all checks, so a rejected greeting never opens the other operations.
    peer.hello = true;
    peer.appVersion = version;
    peer.nickName = nick;
    // A peer that names no user gets one from its connection id: peer 7 becomes "user-7". The
    // response carries the result, since the client cannot know it otherwise.
    peer.userId = user.empty() ? "user-" + std::to_string(peer.id) : user;
    Message extra;
    extra.Set(Key(Param::UserId), Value(peer.userId));
    extra.Set(Key(Param::ServerTime), Value(Now()));
    Respond(peer, req.message.code, ReturnCode::Ok, {}, std::move(extra));
}

ValueArray Service::RoomListFor(const std::string& appVersion) const {
    ValueArray list;
    // Peers see only rooms created by peers of the same application version, the same rule that
    // OnJoinRoom and OnJoinRandom apply.
    for (const auto& [name, room] : rooms_)
        if (room.appVersion == appVersion && room.Listed()) list.push_back(room.ListEntry());
    return list;
}

std::vector<Message> Service::RoomListMessages(EventCode first, ValueArray entries) const {
    // Split so that every part decodes at the peer: within the element and the size limits. Peers merge
    // updates into the list, so the parts after the first are updates.
    constexpr size_t kOverhead = 16;  // message array, code, key and array header
    std::vector<Message> out;
    ValueArray part;
    size_t bytes = kOverhead;
    std::vector<uint8_t> scratch;
    auto flush = [&] {
        // The first message out carries the code the caller asked for. For 250 small entries and a
        // limit of 100 elements, the parts hold 100, 100 and 50, and a full list goes out as one
        // RoomList followed by two RoomListUpdate messages.
        Message m = Event(out.empty() ? first : EventCode::RoomListUpdate);
        m.Set(Key(Param::Rooms), Value(std::move(part)));
        out.push_back(std::move(m));
        // The vector was moved from, so it is cleared to give it a known empty state before it is
        // filled again.
        part.clear();
        bytes = kOverhead;
    };
    for (auto& entry : entries) {
        scratch.clear();
        EncodeValue(entry, scratch);
        // A part is closed before the entry that would overflow it. The test for an empty part
        // keeps a single oversized entry from producing an empty message in front of it; that
        // entry gets a part of its own.
        if (!part.empty() && (part.size() >= options_.limits.maxElements ||
                              bytes + scratch.size() > options_.limits.maxMessageBytes))
            flush();
        bytes += scratch.size();
        part.push_back(std::move(entry));
    }
    // An empty list still yields one message, so a peer entering a lobby without rooms learns that
    // the list is empty.
    if (!part.empty() || out.empty()) flush();
    return out;
}

void Service::OnJoinLobby(Peer& peer, Request& req) {
    // Being in a room and being in the lobby exclude each other: Join clears inLobby, and this
    // test covers the opposite direction.
    if (!peer.room.empty()) {
        Respond(peer, req.message.code, ReturnCode::AlreadyInRoom);
        return;
    }
    peer.inLobby = true;
    Respond(peer, req.message.code, ReturnCode::Ok);
    // The full list shows the current state, so a room that changed earlier in this tick can reach
    // the peer again through SendLobbyUpdates, where merging the same entry changes nothing.
    for (const auto& list : RoomListMessages(EventCode::RoomList, RoomListFor(peer.appVersion)))
        SendTo(peer.id, Channel::Reliable, list);
}

void Service::SendLobbyUpdates() {
    // version -> changed entries
    std::map<std::string, ValueArray> changes;
    // Removals first: a room that closed and was created again under its name within the tick stays listed.
    for (auto& [version, name] : unlisted_) {
        ValueTable gone{{"name", Value(name)}, {"removed", Value(true)}};
        changes[version].push_back(Value(std::move(gone)));
    }
    unlisted_.clear();
    // Only rooms whose listing changed, in name order; a tick does not walk every room.
    relistRooms_.clear();
    // The queue holds numbers rather than pointers because a room may have closed since it was
    // queued. Such a number is no longer found and is passed over; its removal was recorded in
    // unlisted_ by Leave.
    for (uint32_t number : relisted_) {
        auto it = roomsByNumber_.find(number);
        if (it != roomsByNumber_.end() && it->second->listDirty) relistRooms_.push_back(it->second);
    }
    relisted_.clear();
    // A room changed several times is queued several times. Room names are unique, so sorting by
    // name puts equal pointers side by side, and the unique step then leaves one entry per room.
    std::sort(relistRooms_.begin(), relistRooms_.end(),
              [](const Room* a, const Room* b) { return a->name < b->name; });
    relistRooms_.erase(std::unique(relistRooms_.begin(), relistRooms_.end()), relistRooms_.end());
    for (Room* r : relistRooms_) {
        Room& room = *r;
        const std::string& name = room.name;
        // Cleared before the entry is built, so that the next change marks the room again.
        room.listDirty = false;
        const bool listed = room.Listed();
        // A listed room sends its current entry. An unlisted one sends a removal only if peers
        // were told of it before, so a room that was hidden from the start produces nothing.
        if (listed) {
            changes[room.appVersion].push_back(room.ListEntry());
        } else if (room.wasListed) {
            ValueTable gone{{"name", Value(name)}, {"removed", Value(true)}};
            changes[room.appVersion].push_back(Value(std::move(gone)));
        }
        // Remembers what the lobby now believes. Leave reads it too, to decide whether closing the
        // room needs a removal.
        room.wasListed = listed;
    }
    if (changes.empty()) return;
    // Changes are grouped by application version, so each group is split into messages once and
    // then sent to the lobby peers of that version.
    for (auto& [version, entries] : changes) {
        for (const auto& update : RoomListMessages(EventCode::RoomListUpdate, std::move(entries)))
            for (const auto& [id, p] : peers_)
                if (p.inLobby && p.appVersion == version) SendTo(id, Channel::Reliable, update);
    }
}

// Validates everything first and touches the room maps only when no refusal is left, so a rejected
// request leaves no half-made room. Malformed input sets req.bad and drops the peer, while limits
// a correct client can run into are answered with a return code.
void Service::OnCreateRoom(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    std::string name = req.Or<std::string>(Param::RoomName, "room name", {});
    const int32_t maxPlayers = req.Or<int32_t>(Param::MaxPlayers, "max players", 0);
    const bool open = req.Or<bool>(Param::IsOpen, "open", true);
    const bool visible = req.Or<bool>(Param::IsVisible, "visible", true);
    const bool cleanup = req.Or<bool>(Param::CleanupCache, "clean-up", true);
    const bool publish = req.Or<bool>(Param::PublishUserId, "publish user id", false);
    const ValueTable* props = req.Get<ValueTable>(Param::Properties, "properties");
    const ValueArray* lobbyKeys = req.Get<ValueArray>(Param::LobbyProperties, "lobby properties");
    const std::string secret = req.Or<std::string>(Param::Secret, "secret", {});
    const ValueArray* masterKeys = req.Get<ValueArray>(Param::MasterKeys, "master keys");
    if (!req.bad.empty()) return;
    // Zero is allowed and is also the value when the parameter is absent; Full then applies the
    // limit of the service.
    if (maxPlayers < 0 || maxPlayers > options_.maxPlayersLimit) {
        req.bad = "max players out of range";
        return;
    }
    std::vector<std::string> keys;
    if (lobbyKeys) {
        for (const auto& k : *lobbyKeys) {
            const auto* s = k.As<std::string>();
            if (!s) {
                req.bad = "lobby property key is not a string";
                return;
            }
            keys.push_back(*s);
        }
    }
    std::vector<std::string> owned;
    if (masterKeys) {
        for (const auto& k : *masterKeys) {
            const auto* s = k.As<std::string>();
            if (!s) {
                req.bad = "master key is not a string";
                return;
            }
            owned.push_back(*s);
        }
        // Master keys are stored sorted and without repeats: "b", "a", "b" becomes "a", "b". Lobby
        // keys keep the order and repeats they were sent with. The key limit below therefore
        // counts distinct master keys but every lobby key.
        std::sort(owned.begin(), owned.end());
        owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    }
    if ((props && !PropertiesWithinLimit(*props, options_.maxPropertyKeys)) ||
        keys.size() > options_.maxPropertyKeys || owned.size() > options_.maxPropertyKeys) {
        req.bad = "too many properties";
        return;
    }
    if (!peer.room.empty()) return Respond(peer, op, ReturnCode::AlreadyInRoom);
    if (props && !PropertiesFitEntries(*props, options_.limits))
        return Respond(peer, op, ReturnCode::NotAllowed, "property value nested too deep");
    ValueTable initial;
    // Nil means "delete this key" in OnSetProperties, so in a new table such entries have no
    // meaning and are left out. Stored tables thus contain no nil at the top level.
    if (props)
        for (const auto& [k, v] : *props)
            if (!v.IsNil()) initial[k] = v;
    // Measured after the nil entries are gone, so that the number kept as propertyBytes matches
    // the table that is stored.
    const size_t initialBytes = EncodedBytes(Value(initial));
    if (initialBytes > options_.maxRoomTableBytes) {
        ++stats_.writesRefused;
        return Respond(peer, op, ReturnCode::NotAllowed, "room properties over their byte budget");
    }
    if (rooms_.size() >= options_.maxRooms)
        return Respond(peer, op, ReturnCode::NotAllowed, "room limit reached");
    if (name.empty()) {
        // A client may already have chosen a name of this form. If "room-5" exists, the loop goes
        // on to "room-6"; the counter keeps its advance, so later searches do not start over.
        do
            name = "room-" + std::to_string(nextRoomNumber_++);
        while (rooms_.count(name));
    }
    if (rooms_.count(name)) return Respond(peer, op, ReturnCode::RoomExists);

    Room& room = rooms_[name];
    room.name = name;
    room.number = nextRoomKey_++;
    // Stores a pointer to the map's element, so rooms_ has to keep its elements in place when
    // others are added, and both maps have to be erased from together.
    roomsByNumber_[room.number] = &room;
    // Needs the number assigned above, since that is what gets queued. The listing itself is read
    // later in the tick, when the fields below are filled in.
    Relist(room);
    room.appVersion = peer.appVersion;
    room.maxPlayers = maxPlayers;
    room.open = open;
    room.visible = visible;
    room.cleanupCache = cleanup;
    room.publishUserId = publish;
    room.properties = std::move(initial);
    room.propertyBytes = initialBytes;
    room.lobbyKeys = std::move(keys);
    room.masterKeys = std::move(owned);
    // Only the hash is kept in the room. Without a secret secretHash stays unset, which is how
    // CheckSecret and OnJoinRandom recognise an open room.
    if (!secret.empty()) room.secretHash = HashSecret(secretKey_, secret);
    Log(LogLevel::Info, "room " + name + " created by peer " + std::to_string(peer.id));
    // Join sends the answer to the create operation. It may also erase the room again if the
    // creator does not fit, so room must not be used after this call.
    Join(peer, room, op);
}

// Call after any change that may affect the lobby entry. Repeated calls within a tick are cheap,
// as SendLobbyUpdates merges them into one entry.
void Service::Relist(Room& room) {
    room.listDirty = true;
    relisted_.push_back(room.number);
}

bool Service::Full(const Room& room) const {
    // A room without a limit of its own still holds no more than the service allows.
    return room.IsFull() || room.actors.size() >= static_cast<size_t>(options_.maxPlayersLimit);
}

bool Service::CheckSecret(const Room& room, const std::string& secret) const {
    // A room without a secret accepts whatever the peer sent, including nothing.
    if (!room.secretHash) return true;
    const auto hash = HashSecret(secretKey_, secret);
    // Compares in constant time, so the duration does not tell how many leading bytes matched.
    return sodium_memcmp(hash.data(), room.secretHash->data(), hash.size()) == 0;
}

void Service::OnJoinRoom(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const std::string* name = req.Need<std::string>(Param::RoomName, "room name");
    const std::string secret = req.Or<std::string>(Param::Secret, "secret", {});
    if (!req.bad.empty()) return;
    if (!peer.room.empty()) return Respond(peer, op, ReturnCode::AlreadyInRoom);
    auto it = rooms_.find(*name);
    // A room of another application version is reported exactly like one that does not exist.
    if (it == rooms_.end() || it->second.appVersion != peer.appVersion)
        return Respond(peer, op, ReturnCode::RoomNotFound);
    Room& room = it->second;
    // The order decides which reason the peer hears: closed, then full, then the secret.
    // Visibility is not tested, so a hidden room can still be joined by a peer that knows its
    // name.
    if (!room.open) return Respond(peer, op, ReturnCode::RoomClosed);
    if (Full(room)) return Respond(peer, op, ReturnCode::RoomFull);
    if (!CheckSecret(room, secret)) {
        Log(LogLevel::Info, "peer " + std::to_string(peer.id) + " gave a wrong secret for room " + room.name);
        return Respond(peer, op, ReturnCode::WrongSecret);
    }
    Join(peer, room, op);
}

void Service::OnJoinRandom(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const ValueTable* expected = req.Get<ValueTable>(Param::Properties, "expected properties");
    const int32_t maxPlayers = req.Or<int32_t>(Param::MaxPlayers, "max players", 0);
    if (!req.bad.empty()) return;
    if (!peer.room.empty()) return Respond(peer, op, ReturnCode::AlreadyInRoom);
    for (auto& [name, room] : rooms_) {
        // This operation carries no secret, so rooms that need one are passed over, as are those
        // that are hidden, closed, full or of another version.
        if (room.appVersion != peer.appVersion || !room.open || !room.visible || Full(room) ||
            room.secretHash)
            continue;
        // The limit has to match exactly: a request for 4 does not accept a room for 8. Zero or an
        // absent value accepts any limit.
        if (maxPlayers > 0 && room.maxPlayers != maxPlayers) continue;
        // Join would refuse a room whose state is too large instead of trying another one, so
        // rooms close to that limit are left out of the search. The actor's real size is still
        // checked in Join.
        if (room.JoinBytes() + kJoinReserve > options_.limits.maxMessageBytes) continue;
        bool match = true;
        if (expected) {
            for (const auto& [k, v] : *expected) {
                auto p = room.properties.find(k);
                // Every expected key has to be present with an equal value. Unlike the comparison
                // in OnSetProperties, a nil here does not match a missing key.
                if (p == room.properties.end() || p->second != v) {
                    match = false;
                    break;
                }
            }
        }
        // The first room that fits is taken, without weighing it against the others. Join sends
        // the response.
        if (match) return Join(peer, room, op);
    }
    Respond(peer, op, ReturnCode::NoMatchFound);
}

// Adds the peer to the room as a new actor and sends, in this order, the response with the room's
// state, the Join event to the others and the cached events to the joiner. Callers have already
// checked that the room is open to this peer and has space.
void Service::Join(Peer& peer, Room& room, uint8_t op) {
    RoomActor actor;
    actor.peer = peer.id;
    actor.nickName = peer.nickName;
    actor.userId = peer.userId;
    // The joiner is added only when its join response fits a message; otherwise it could never be sent.
    if (room.JoinBytes() + Room::EntryBytes(actor) > options_.limits.maxMessageBytes) {
        ++stats_.joinsRefused;
        Log(LogLevel::Warning, "peer " + std::to_string(peer.id) + " refused by room " + room.name +
                                   ": its state is too large for a join response");
        Respond(peer, op, ReturnCode::NotAllowed, "room state too large to join");
        // Only a room that was just created can be empty here, since Leave erases a room with its
        // last actor. It is removed so that no room without players remains.
        if (room.actors.empty()) {
            // A copy, because the name inside the room is destroyed by the very erase that uses it
            // as the key.
            const std::string name = room.name;
            roomsByNumber_.erase(room.number);
            rooms_.erase(name);
        }
        return;
    }
    // Numbers only count up and are not given to a later joiner. View ids are tied to the actor
    // number, so a newcomer does not inherit the id range of someone who left.
    actor.number = room.nextActor++;
    room.actors.push_back(actor);
    // Name, number and actor are set together here and cleared together in Leave; handlers test
    // the name or the number for "in a room" and expect them to agree.
    peer.room = room.name;
    peer.roomNumber = room.number;
    peer.actor = actor.number;
    peer.inLobby = false;
    // Zero means no master yet, so the first actor of a new room becomes its master. This must
    // come before the response is built, which reports the master.
    if (room.master == 0) room.master = actor.number;
    Relist(room);

    ValueArray actors;
    // The joiner is already in the actor list, so its own entry is part of the response, marked by
    // the flag.
    for (const auto& a : room.actors)
        actors.push_back(room.ActorEntry(a, a.number == actor.number));
    ValueArray lobbyKeys;
    for (const auto& k : room.lobbyKeys)
        lobbyKeys.emplace_back(k);
    ValueArray masterKeys;
    for (const auto& k : room.masterKeys)
        masterKeys.emplace_back(k);
    Message extra;
    extra.Set(Key(Param::RoomName), Value(room.name));
    extra.Set(Key(Param::ActorNr), Value(actor.number));
    extra.Set(Key(Param::Actors), Value(std::move(actors)));
    extra.Set(Key(Param::MasterClient), Value(room.master));
    extra.Set(Key(Param::Properties), Value(room.properties));
    extra.Set(Key(Param::LobbyProperties), Value(std::move(lobbyKeys)));
    if (!masterKeys.empty()) extra.Set(Key(Param::MasterKeys), Value(std::move(masterKeys)));
    extra.Set(Key(Param::MaxPlayers), Value(room.maxPlayers));
    extra.Set(Key(Param::IsOpen), Value(room.open));
    extra.Set(Key(Param::IsVisible), Value(room.visible));
    extra.Set(Key(Param::CleanupCache), Value(room.cleanupCache));
    extra.Set(Key(Param::PublishUserId), Value(room.publishUserId));
    extra.Set(Key(Param::ServerTime), Value(Now()));
    // Goes out before the cached events, so the joiner knows the room and its actors before any
    // event refers to them.
    Respond(peer, op, ReturnCode::Ok, {}, std::move(extra));

    Message joined = Event(EventCode::Join);
    joined.Set(Key(Param::ActorNr), Value(actor.number));
    joined.Set(Key(Param::Actors), Value(ValueArray{room.ActorEntry(room.actors.back(), false)}));
    Broadcast(room, Channel::Reliable, joined, actor.number);

    // The joiner gets the room's history in the order it was sent.
    // Replayed events say so: a joiner may need to tell history from what happens after it joined.
    for (const auto& cached : room.cache) {
        // Works on a copy, so the stored event stays unmarked and keeps the size it was counted
        // with.
        Message replay = cached.event;
        replay.Set(Key(Param::Cached), Value(true));
        SendTo(peer.id, Channel::Reliable, replay);
    }
    Log(LogLevel::Info, "peer " + std::to_string(peer.id) + " joined room " + room.name + " as actor " +
                            std::to_string(actor.number));
}

// Takes the peer out of its room and brings the room to order: cache, master client and, when
// nobody is left, the room itself. It is also called for peers in no room, where it only resets
// fields that are already empty.
void Service::Leave(Peer& peer) {
    Room* roomPtr = RoomOf(peer);
    // Saved before the fields are reset, because the rest of the method still needs the number.
    const int32_t actor = peer.actor;
    peer.room.clear();
    peer.roomNumber = 0;
    peer.actor = 0;
    if (!roomPtr) return;
    Room& room = *roomPtr;
    // Removed before any broadcast, so the events below reach only those who stay, and LowestActor
    // cannot pick the leaver.
    room.actors.erase(std::remove_if(room.actors.begin(), room.actors.end(),
                                     [&](const RoomActor& a) { return a.number == actor; }),
                      room.actors.end());
    Relist(room);
    Log(LogLevel::Info, "actor " + std::to_string(actor) + " left room " + room.name);
    if (room.actors.empty()) {
        // The room is about to vanish, so SendLobbyUpdates could no longer find it by number.
        // Version and name are noted now, and only if the lobby was ever told about the room.
        if (room.wasListed) unlisted_.emplace_back(room.appVersion, room.name);
        Log(LogLevel::Info, "room " + room.name + " closed");
        roomsByNumber_.erase(room.number);
        rooms_.erase(room.name);
        return;
    }
    // Without clean-up the objects and cached events stay; OwnsStream and OnDestroy then let the
    // master client act for the missing creator.
    if (room.cleanupCache) {
        // The leaver's objects go first (with the calls aimed at them), then whatever else it cached.
        std::vector<int32_t> owned;
        // DestroyObject erases from the cache, so the ids are collected before the first call.
        // Taking front is valid because OnInstantiate refuses an object without views.
        for (const auto& c : room.cache)
            if (c.instantiation && c.actor == actor) owned.push_back(c.views.front());
        for (int32_t view : owned)
            DestroyObject(room, view, actor, true);
        // Catches cached calls on objects of others and custom events. Entries stored under
        // kRoomActor do not match and stay.
        EraseCached(room, [&](const CachedEvent& c) { return c.actor == actor; });
    }
    Message left = Event(EventCode::Leave);
    left.Set(Key(Param::ActorNr), Value(actor));
    Broadcast(room, Channel::Reliable, left, 0);
    // Comes last, so the others have seen the actor leave before they hear of its successor.
    if (room.master == actor) SetMaster(room, room.LowestActor());
}

void Service::SetMaster(Room& room, int32_t actor) {
    // Naming the current master again changes nothing and sends no event.
    if (room.master == actor) return;
    room.master = actor;
    Message switched = Event(EventCode::MasterClientSwitched);
    switched.Set(Key(Param::MasterClient), Value(actor));
    Broadcast(room, Channel::Reliable, switched, 0);
}

void Service::OnSetMasterClient(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const int32_t* target = req.Need<int32_t>(Param::ActorNr, "actor");
    if (!req.bad.empty()) return;
    Room* room = RoomOf(peer);
    if (!room) return Respond(peer, op, ReturnCode::NotInRoom);
    if (room->master != peer.actor)
        return Respond(peer, op, ReturnCode::NotAllowed, "only the master client may");
    // The target must be in the room at this moment; otherwise the room would get a master that
    // cannot act or receive.
    if (!room->FindActor(*target)) return Respond(peer, op, ReturnCode::InvalidRequest, "no such actor");
    // The switch event goes to everyone, the caller included, and so reaches it ahead of the
    // response.
    SetMaster(*room, *target);
    Respond(peer, op, ReturnCode::Ok);
}

// Writes the room's table (target 0) or the caller's own, and optionally the room options. All
// checks come before the first change, so a write is applied whole or not at all. On success the
// caller gets a response, then the whole room gets the change event.
void Service::OnSetProperties(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const int32_t target = req.Or<int32_t>(Param::ActorNr, "actor", 0);
    const ValueTable* props = req.Get<ValueTable>(Param::Properties, "properties");
    const ValueTable* expected = req.Get<ValueTable>(Param::Expected, "expected properties");
    const bool* open = req.Get<bool>(Param::IsOpen, "open");
    const bool* visible = req.Get<bool>(Param::IsVisible, "visible");
    const int32_t* maxPlayers = req.Get<int32_t>(Param::MaxPlayers, "max players");
    if (!req.bad.empty()) return;
    if (maxPlayers && (*maxPlayers < 0 || *maxPlayers > options_.maxPlayersLimit)) {
        req.bad = "max players out of range";
        return;
    }
    Room* room = RoomOf(peer);
    if (!room) return Respond(peer, op, ReturnCode::NotInRoom);
    if (target != 0 && target != peer.actor) {
        Log(LogLevel::Warning, "actor " + std::to_string(peer.actor) + " tried to write the table of actor " +
                                   std::to_string(target));
        return Respond(peer, op, ReturnCode::NotAllowed, "a player writes only its own table");
    }
    const bool options = open || visible || maxPlayers;
    // Options belong to the room, so they are refused together with a player table even when the
    // master client asks.
    if (options && (target != 0 || room->master != peer.actor))
        return Respond(peer, op, ReturnCode::NotAllowed, "only the master client changes room options");
    // Any actor may write ordinary room keys. One master key among them refuses the whole write,
    // not just that key.
    if (target == 0 && props && room->master != peer.actor) {
        for (const auto& [k, v] : *props) {
            if (!room->IsMasterKey(k)) continue;
            ++stats_.writesRefused;
            Log(LogLevel::Warning, "actor " + std::to_string(peer.actor) + " of room " + room->name +
                                       " tried to write the master key " + k);
            return Respond(peer, op, ReturnCode::NotAllowed, "only the master client writes " + k);
        }
    }
    // Not null here, because a peer that RoomOf places in a room has an actor entry until Leave
    // removes it.
    RoomActor* self = room->FindActor(peer.actor);
    ValueTable& table = target == 0 ? room->properties : self->properties;
    if (expected) {
        for (const auto& [k, v] : *expected) {
            auto it = table.find(k);
            // Expecting nil means "the key must not exist". A client can thus claim a key once:
            // the first write with expected nil succeeds, the second finds a value and gets
            // CompareFailed.
            const bool same = it == table.end() ? v.IsNil() : it->second == v;
            if (!same) return Respond(peer, op, ReturnCode::CompareFailed);
        }
    }
    if (props && !PropertiesFitEntries(*props, options_.limits))
        return Respond(peer, op, ReturnCode::NotAllowed, "property value nested too deep");
    if (props) {
        // Counts only keys that are new to the table. Deletions in the same write do not offset
        // them: with a limit of 10 and 10 keys stored, removing one and adding another at once
        // gives 10 + 1 and is refused.
        size_t added = 0;
        for (const auto& [k, v] : *props)
            if (!v.IsNil() && !table.count(k)) ++added;
        if (table.size() + added > options_.maxPropertyKeys)
            return Respond(peer, op, ReturnCode::NotAllowed, "too many properties");
        // The change is made on a copy, since its encoded size must be known before deciding, and
        // a refusal must leave the table as it was.
        ValueTable next = table;
        for (const auto& [k, v] : *props) {
            if (v.IsNil())
                next.erase(k);
            else
                next[k] = v;
        }
        // Byte budgets: the table's own, and the room's join response with room for one more joiner.
        const size_t bytes = EncodedBytes(Value(next));
        size_t& current = target == 0 ? room->propertyBytes : self->tableBytes;
        // The old table size is swapped for the new one inside the actor's entry: an entry of 300
        // bytes with a table of 200 that grows to 260 is judged as 300 - 200 + 260 = 360.
        const bool tableFits = target == 0
                                   ? bytes <= options_.maxRoomTableBytes
                                   : Room::EntryBytes(*self) - current + bytes <= options_.maxActorEntryBytes;
        const bool roomFits =
            room->JoinBytes() - current + bytes + kJoinReserve <= options_.limits.maxMessageBytes;
        // A write that does not enlarge the table passes even when a budget is exceeded, so a room
        // that has become too large can still be reduced.
        if (bytes > current && (!tableFits || !roomFits)) {
            ++stats_.writesRefused;
            Log(LogLevel::Warning, "actor " + std::to_string(peer.actor) + " of room " + room->name +
                                       ": property write of " + std::to_string(bytes) +
                                       " bytes over the byte budget refused");
            return Respond(
                peer, op, ReturnCode::NotAllowed,
                tableFits ? "room state over its byte budget" : "properties over their byte budget");
        }
        // The table and its recorded size have to change together, because the next write
        // subtracts that size again.
        table = std::move(next);
        current = bytes;
    }
    if (target == 0) {
        if (open) room->open = *open;
        if (visible) room->visible = *visible;
        if (maxPlayers) room->maxPlayers = *maxPlayers;
        Relist(*room);
    }
    Respond(peer, op, ReturnCode::Ok);
    Message changed = Event(EventCode::PropertiesChanged);
    changed.Set(Key(Param::ActorNr), Value(target));
    changed.Set(Key(Param::Sender), Value(peer.actor));
    // Sends the written entries as received, with nils, so the other peers can tell which keys
    // were deleted.
    changed.Set(Key(Param::Properties), Value(props ? *props : ValueTable{}));
    if (open) changed.Set(Key(Param::IsOpen), Value(*open));
    if (visible) changed.Set(Key(Param::IsVisible), Value(*visible));
    if (maxPlayers) changed.Set(Key(Param::MaxPlayers), Value(*maxPlayers));
    // The writer applied a plain write locally already; a compare-and-set it applies now.
    if (expected) changed.Set(Key(Param::Expected), Value(true));
    Broadcast(*room, Channel::Reliable, changed, 0);
}

void Service::OnSetNickName(Peer& peer, Request& req) {
    const std::string* nick = req.Need<std::string>(Param::NickName, "nick name");
    if (!req.bad.empty()) return;
    Room* room = RoomOf(peer);
    if (room) {
        RoomActor* self = room->FindActor(peer.actor);
        // Only growth matters. The comparison comes first because the sizes are unsigned and a
        // shorter name would otherwise wrap to a huge number. From 5 to 12 bytes, grow is 7.
        const size_t grow = nick->size() > self->nickName.size() ? nick->size() - self->nickName.size() : 0;
        if (grow > 0 && (Room::EntryBytes(*self) + grow > options_.maxActorEntryBytes ||
                         room->JoinBytes() + grow + kJoinReserve > options_.limits.maxMessageBytes)) {
            ++stats_.writesRefused;
            return Respond(peer, req.message.code, ReturnCode::NotAllowed, "nick name over the byte budget");
        }
    }
    // Outside a room the name is just stored, and Join copies it into the next actor entry.
    // Success sends no response; inside a room the others are told by the event.
    peer.nickName = *nick;
    if (!room) return;
    room->FindActor(peer.actor)->nickName = *nick;
    Message changed = Event(EventCode::NickNameChanged);
    changed.Set(Key(Param::ActorNr), Value(peer.actor));
    changed.Set(Key(Param::NickName), Value(*nick));
    Broadcast(*room, Channel::Reliable, changed, peer.actor);
}

bool Service::IsRoomObject(const Room& room, int32_t viewId) {
    // A view that is not registered, such as a scene view, gives false.
    auto it = room.viewCreator.find(viewId);
    return it != room.viewCreator.end() && it->second == kRoomActor;
}

bool Service::OwnsStream(const Room& room, int32_t viewId, int32_t actor) {
    auto it = room.viewCreator.find(viewId);
    // Scene views have no creator entry, so their stream belongs to the master client.
    if (it == room.viewCreator.end()) return IsSceneView(viewId) && room.master == actor;
    // The master also speaks for creators that are no longer in the room. Room objects fall under
    // the same rule, since kRoomActor is not the number of an actor.
    return it->second == actor || (room.master == actor && !room.FindActor(it->second));
}

bool Service::ValidView(const Room& room, int32_t viewId) const {
    return IsSceneView(viewId) || room.viewCreator.count(viewId) > 0;
}

// Registers an object under ids the client chose, caches its event for later joiners and tells the
// others. The sender gets no answer on success, only when the request is refused.
void Service::OnInstantiate(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const std::string* templ = req.Need<std::string>(Param::Template, "template");
    const kora::Vector3 position = req.Or<kora::Vector3>(Param::Position, "position", kora::Vector3(0, 0, 0));
    const kora::Quaternion rotation =
        req.Or<kora::Quaternion>(Param::Rotation, "rotation", kora::Quaternion::identity);
    const std::vector<int32_t>* views = req.Need<std::vector<int32_t>>(Param::ViewIds, "view ids");
    const int32_t group = req.Or<int32_t>(Param::Group, "group", 0);
    const ValueArray* data = req.Get<ValueArray>(Param::Data, "data");
    const bool roomObject = req.Or<bool>(Param::RoomObject, "room object", false);
    if (!req.bad.empty()) return;
    Room* room = RoomOf(peer);
    if (!room) return Respond(peer, op, ReturnCode::NotInRoom);
    if (roomObject && room->master != peer.actor)
        return Respond(peer, op, ReturnCode::NotAllowed, "only the master client makes room objects");
    if (views->empty() || views->size() > options_.maxViewsPerObject) {
        req.bad = "bad number of view ids";
        return;
    }
    // All ids are checked before anything is stored. An id must lie in the sender's range, must
    // not be a multiple of kViewsPerActor, must not be in use and must not occur earlier in the
    // same list. Room objects also take their ids from the master's own range.
    for (size_t i = 0; i < views->size(); ++i) {
        const int32_t v = (*views)[i];
        // A client allocates ids only in its own range.
        if (ViewOwnerActor(v) != peer.actor || v % kViewsPerActor == 0 || room->viewCreator.count(v) ||
            std::find(views->begin(), views->begin() + i, v) != views->begin() + i)
            return Respond(peer, op, ReturnCode::NotAllowed, "view id " + std::to_string(v) + " is not free");
    }

    Message ev = Event(EventCode::Instantiate);
    ev.Set(Key(Param::Sender), Value(peer.actor));
    ev.Set(Key(Param::Template), Value(*templ));
    ev.Set(Key(Param::Position), Value(position));
    ev.Set(Key(Param::Rotation), Value(rotation));
    ev.Set(Key(Param::ViewIds), Value(*views));
    ev.Set(Key(Param::Group), Value(group));
    if (data) ev.Set(Key(Param::Data), Value(*data));
    if (roomObject) ev.Set(Key(Param::RoomObject), Value(true));
    ev.Set(Key(Param::ServerTime), Value(Now()));
    // A room object is cached as the room's (actor 0): the clean-up of a leaver never takes it.
    const int32_t creator = roomObject ? kRoomActor : peer.actor;
    // Done before the views are registered and the event is sent: if the cache refuses it, no one
    // has seen an object that later joiners would miss.
    if (!AddToCache(*room, CachedEvent{creator, true, *views, ev}))
        return Respond(peer, op, ReturnCode::NotAllowed, "room cache is full");
    // From here on these ids count as taken, and calls, streams and destroys for them are
    // accepted.
    for (int32_t v : *views)
        room->viewCreator[v] = creator;
    Broadcast(*room, Channel::Reliable, ev, peer.actor);
}

// Removes the object that contains the given view, whichever of its views that is, together with
// the cached calls aimed at any of them. Does nothing if no cached instantiation has the view.
void Service::DestroyObject(Room& room, int32_t anyViewId, int32_t sender, bool notify) {
    auto inst = std::find_if(room.cache.begin(), room.cache.end(), [&](const CachedEvent& c) {
        return c.instantiation && std::find(c.views.begin(), c.views.end(), anyViewId) != c.views.end();
    });
    if (inst == room.cache.end()) return;
    // A copy is needed because EraseCached moves and destroys the very event that inst points to.
    const std::vector<int32_t> views = inst->views;
    for (int32_t v : views)
        room.viewCreator.erase(v);
    // The instantiation matches through its first view, a buffered call through its only one.
    // Custom events are cached without views and are left alone.
    EraseCached(room, [&](const CachedEvent& c) {
        return !c.views.empty() && std::find(views.begin(), views.end(), c.views.front()) != views.end();
    });
    if (!notify) return;
    Message ev = Event(EventCode::Destroy);
    ev.Set(Key(Param::Sender), Value(sender));
    // The first view id stands for the whole object, so one event is enough for all its views.
    ev.Set(Key(Param::ViewId), Value(views.front()));
    Broadcast(room, Channel::Reliable, ev, sender);
}

void Service::OnDestroy(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const int32_t* view = req.Need<int32_t>(Param::ViewId, "view id");
    if (!req.bad.empty()) return;
    Room* room = RoomOf(peer);
    if (!room) return Respond(peer, op, ReturnCode::NotInRoom);
    auto it = room->viewCreator.find(*view);
    // Scene views are not registered and end here as well, so they cannot be destroyed through
    // this operation.
    if (it == room->viewCreator.end()) return Respond(peer, op, ReturnCode::InvalidRequest, "no such object");
    // The creator or the master client (which takes over room objects and objects of players who left
    // without clean-up).
    if (it->second != peer.actor && room->master != peer.actor)
        return Respond(peer, op, ReturnCode::NotAllowed, "not the object's owner");
    DestroyObject(*room, *view, peer.actor, true);
}

void Service::OnRpc(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const int32_t* view = req.Need<int32_t>(Param::ViewId, "view id");
    const std::string* method = req.Need<std::string>(Param::Method, "method");
    const uint8_t target = req.Or<uint8_t>(Param::Target, "target", static_cast<uint8_t>(RpcTarget::All));
    const int32_t player = req.Or<int32_t>(Param::ActorNr, "target actor", 0);
    const ValueArray* args = req.Get<ValueArray>(Param::Args, "arguments");
    const std::vector<int32_t>* targets = req.Get<std::vector<int32_t>>(Param::TargetActors, "target actors");
    if (!req.bad.empty()) return;
    // Keeps the value within the enumerators before it is cast for the switch below.
    if (target > static_cast<uint8_t>(RpcTarget::AllBufferedViaServer) || method->empty()) {
        req.bad = "bad call target or method";
        return;
    }
    Room* room = RoomOf(peer);
    if (!room) return Respond(peer, op, ReturnCode::NotInRoom);
    if (!ValidView(*room, *view)) {
        // Calls may race with a destroy; not the sender's fault.
        Log(LogLevel::Debug, "call " + *method + " to unknown view " + std::to_string(*view) + " dropped");
        return;
    }
    Message ev = Event(EventCode::Rpc);
    ev.Set(Key(Param::Sender), Value(peer.actor));
    ev.Set(Key(Param::ViewId), Value(*view));
    ev.Set(Key(Param::Method), Value(*method));
    ev.Set(Key(Param::Args), Value(args ? *args : ValueArray{}));
    ev.Set(Key(Param::ServerTime), Value(Now()));
    if (targets) {
        // A list of actors overrides the target and is never buffered.
        SendToEach(*room, *targets, ev);
        return;
    }
    switch (static_cast<RpcTarget>(target)) {
        case RpcTarget::AllBuffered:
        case RpcTarget::OthersBuffered:
        case RpcTarget::AllBufferedViaServer:
            // Calls buffered on a room object stay with it, as the object stays when its master leaves.
            if (!AddToCache(
                    *room,
                    CachedEvent{IsRoomObject(*room, *view) ? kRoomActor : peer.actor, false, {*view}, ev}))
                return Respond(peer, op, ReturnCode::NotAllowed,
                               "room cache is full; call " + *method + " not sent");
            // This variant also returns the call to its sender, in the order the server gives it;
            // the other two buffered targets fall through and leave the sender out.
            if (static_cast<RpcTarget>(target) == RpcTarget::AllBufferedViaServer) {
                Broadcast(*room, Channel::Reliable, ev, 0);
                break;
            }
            [[fallthrough]];
        case RpcTarget::All:
        case RpcTarget::Others:
            // The sender ran its own copy already for All.
            Broadcast(*room, Channel::Reliable, ev, peer.actor);
            break;
        case RpcTarget::AllViaServer:
            Broadcast(*room, Channel::Reliable, ev, 0);
            break;
        case RpcTarget::MasterClient:
            SendToActor(*room, room->master, Channel::Reliable, ev);
            break;
        case RpcTarget::Player:
            // The named player may have left already, so the call is discarded without an answer.
            if (!room->FindActor(player)) return;
            SendToActor(*room, player, Channel::Reliable, ev);
            break;
    }
}

void Service::OnRaiseEvent(Peer& peer, Request& req) {
    const uint8_t op = req.message.code;
    const uint8_t* code = req.Need<uint8_t>(Param::EventCode, "event code");
    // Read without a type check, because the payload may be of any type and is passed on
    // untouched.
    const Value* data = req.message.Find(Key(Param::Data));
    const uint8_t receivers = req.Or<uint8_t>(Param::Receivers, "receivers", 0);
    const std::vector<int32_t>* targets = req.Get<std::vector<int32_t>>(Param::TargetActors, "target actors");
    const uint8_t cache = req.Or<uint8_t>(Param::Cache, "caching", 0);
    if (!req.bad.empty()) return;
    // Limits the code to the range for user events and the other two to known values, so the casts
    // below are valid.
    if (*code > kMaxUserEventCode || receivers > static_cast<uint8_t>(ReceiverGroup::MasterClient) ||
        cache > 1) {
        req.bad = "bad event code, receivers or caching";
        return;
    }
    Room* room = RoomOf(peer);
    if (!room) return Respond(peer, op, ReturnCode::NotInRoom);
    Message ev = Event(EventCode::CustomEvent);
    ev.Set(Key(Param::Sender), Value(peer.actor));
    ev.Set(Key(Param::EventCode), Value(*code));
    if (data) ev.Set(Key(Param::Data), *data);
    ev.Set(Key(Param::ServerTime), Value(Now()));
    // An explicit list replaces the receiver group, and such an event is not cached even if
    // caching was requested.
    if (targets) {
        SendToEach(*room, *targets, ev);
        return;
    }
    // Stored before sending, so a full cache means nobody gets the event. Caching does not look at
    // the receivers: an event meant for the master client alone is still replayed to everyone who
    // joins later. It is filed under the sender and goes with it when the room cleans up.
    if (cache == static_cast<uint8_t>(EventCaching::AddToRoomCache) &&
        !AddToCache(*room, CachedEvent{peer.actor, false, {}, ev}))
        return Respond(peer, op, ReturnCode::NotAllowed, "room cache is full; event not sent");
    switch (static_cast<ReceiverGroup>(receivers)) {
        case ReceiverGroup::Others:
            Broadcast(*room, Channel::Reliable, ev, peer.actor);
            break;
        case ReceiverGroup::All:
            Broadcast(*room, Channel::Reliable, ev, 0);
            break;
        case ReceiverGroup::MasterClient:
            SendToActor(*room, room->master, Channel::Reliable, ev);
            break;
    }
}

void Service::OnStream(Peer& peer, Request& req) {
    const int32_t* view = req.Need<int32_t>(Param::ViewId, "view id");
    const ValueArray* data = req.Need<ValueArray>(Param::Data, "data");
    if (!req.bad.empty()) return;
    Room* room = RoomOf(peer);
    // Streams are refused silently, here and in the ownership test below, so a sender gets no
    // answer for updates that no longer apply.
    if (!room) return;
    if (!OwnsStream(*room, *view, peer.actor)) return;
    Message ev = Event(EventCode::Stream);
    ev.Set(Key(Param::Sender), Value(peer.actor));
    ev.Set(Key(Param::ViewId), Value(*view));
    ev.Set(Key(Param::Data), Value(*data));
    ev.Set(Key(Param::ServerTime), Value(Now()));
    // Goes out on the channel it came in on, so the sender decides whether delivery is reliable.
    Broadcast(*room, req.channel, ev, peer.actor);
}

void Service::OnTimeSync(Peer& peer, Request& req) {
    const double* clientTime = req.Need<double>(Param::ClientTime, "client time");
    if (!req.bad.empty()) return;
    Message ev = Event(EventCode::TimeSync);
    // The client's own time is returned unchanged beside the server's, so the client can match the
    // answer to its request and measure the round trip without the service storing anything.
    ev.Set(Key(Param::ClientTime), Value(*clientTime));
    ev.Set(Key(Param::ServerTime), Value(Now()));
    SendTo(peer.id, Channel::Reliable, ev);
}

// Turns extra into the response to one operation, adding the operation's code and the result to
// whatever the handler put in. The peer must still exist, so it may not be called after Drop.
void Service::Respond(Peer& peer, uint8_t op, ReturnCode code, const std::string& debug, Message extra) {
    extra.code = Code(EventCode::Response);
    extra.Set(Key(Param::OpCode), Value(op));
    extra.Set(Key(Param::ReturnCode), Value(static_cast<int32_t>(code)));
    if (!debug.empty()) extra.Set(Key(Param::DebugMessage), Value(debug));
    SendTo(peer.id, Channel::Reliable, extra);
}

size_t Service::EncodedBytes(const Value& value) {
    // Uses a buffer separate from buffer_, so measuring something does not overwrite a message
    // that Encode has prepared.
    scratch_.clear();
    EncodeValue(value, scratch_);
    return scratch_.size();
}

size_t Service::EncodedBytes(const Message& message) {
    scratch_.clear();
    EncodeMessage(message, scratch_);
    return scratch_.size();
}

// Stores an event for later joiners if the count, the room's bytes and the actor's bytes all stay
// within bounds. On refusal the cache is unchanged and the caller has to answer the sender. Events
// under kRoomActor share one per-actor budget, whoever sent them.
bool Service::AddToCache(Room& room, CachedEvent event) {
    // The size is kept with the event, so that EraseCached can take off the same amount later.
    event.bytes = EncodedBytes(event.event);
    auto actorBytes = room.actorCacheBytes.find(event.actor);
    const size_t own = actorBytes == room.actorCacheBytes.end() ? 0 : actorBytes->second;
    if (room.cache.size() >= options_.maxCachedEvents ||
        room.cacheBytes + event.bytes > options_.maxCacheBytes ||
        own + event.bytes > options_.maxActorCacheBytes) {
        ++stats_.cacheRefused;
        Log(LogLevel::Warning, "room " + room.name + ": cache bound reached, event " +
                                   std::to_string(event.event.code) + " of actor " +
                                   std::to_string(event.actor) + " refused");
        return false;
    }
    room.cacheBytes += event.bytes;
    room.actorCacheBytes[event.actor] += event.bytes;
    room.cache.push_back(std::move(event));
    return true;
}

// Leaves the encoded message in buffer_, which the next call overwrites, so callers send it at
// once. After false the buffer must not be sent.
bool Service::Encode(const Message& message) {
    buffer_.clear();
    EncodeMessage(message, buffer_);
    if (buffer_.size() <= options_.limits.maxMessageBytes) return true;
    // A relay grows by the stamps the service adds; peers would drop it unread, so it is not sent.
    Log(LogLevel::Warning, "event " + std::to_string(message.code) + " of " + std::to_string(buffer_.size()) +
                               " bytes is over the message limit and was not sent");
    return false;
}

void Service::SendTo(PeerId id, Channel channel, const Message& message) {
    if (!Encode(message)) return;
    SendBytes(id, channel, message.code, buffer_);
}

void Service::SendBytes(PeerId id, Channel channel, uint8_t code, std::span<const uint8_t> bytes) {
    transport_.Send(id, channel, bytes);
    ++stats_.messagesRelayed;
    CountOut(code, bytes.size(), 1);
}

// Encodes once for all recipients. Passing 0 for except leaves nobody out, as 0 is not an actor's
// number.
void Service::Broadcast(const Room& room, Channel channel, const Message& message, int32_t except) {
    if (!Encode(message)) return;
    BroadcastBytes(room, channel, message.code, buffer_, except);
}

void Service::BroadcastBytes(const Room& room, Channel channel, uint8_t code, std::span<const uint8_t> bytes,
                             int32_t except) {
    // A member that is reused to avoid a new allocation per broadcast; its content is valid only
    // within this call.
    recipients_.clear();
    for (const auto& a : room.actors)
        if (a.number != except) recipients_.push_back(a.peer);
    transport_.SendToMany(recipients_, channel, bytes);
    // With 4 actors, one of them excepted, and 50 bytes, this counts 3 messages and 150 bytes. An
    // empty list adds nothing.
    const size_t copies = recipients_.size();
    stats_.messagesRelayed += copies;
    CountOut(code, bytes.size(), copies);
}

void Service::SendToActor(const Room& room, int32_t actor, Channel channel, const Message& message) {
    // An actor that is not in the room is skipped without an error, so SendToEach can take a
    // client's list unchecked.
    if (const RoomActor* a = room.FindActor(actor)) SendTo(a->peer, channel, message);
}

void Service::SendToEach(const Room& room, const std::vector<int32_t>& actors, const Message& message) {
    // A repeated target must not multiply the traffic.
    std::vector<int32_t> once = actors;
    // Sorting brings repeats together for the unique step: 3, 1, 3 becomes 1, 3. The sender is not
    // filtered out, so it gets the message if it listed itself.
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    for (int32_t a : once)
        SendToActor(room, a, Channel::Reliable, message);
}

}  // namespace kora::net
