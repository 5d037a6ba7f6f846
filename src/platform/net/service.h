#pragma once
// The room service: peers, the lobby, rooms, properties, networked objects, cached events and routing. It
// knows nothing of the game. Every message is validated; the service stamps the true sender on what it
// relays, and a peer that sends malformed input or floods is dropped while the others go on.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/codec.h"
#include "platform/net/message_scan.h"
#include "platform/net/protocol.h"
#include "platform/net/rate_limiter.h"
#include "platform/net/room.h"
#include "platform/net/transport.h"

namespace kora::net {

struct ServiceOptions {
    std::string appId;  // empty: any application id is accepted
    size_t maxPeers = 4000;
    size_t maxRooms = 10000;
    CodecLimits limits;
    double reliableRate = 200.0;  // messages per second per peer on the reliable channel
    double reliableBurst = 400.0;
    double streamRate = 200.0;  // and on the unreliable one
    double streamBurst = 400.0;
    size_t maxCachedEvents = 4096;  // per room
    // Bytes of cached events per room and per actor; a write past either is refused.
    size_t maxCacheBytes = 2 * 1024 * 1024;
    size_t maxActorCacheBytes = 512 * 1024;
    // Encoded bytes of the room table, and of one actor's entry (nick name, user id and table). Together with
    // the room-wide check against the message limit they keep every join response sendable.
    size_t maxRoomTableBytes = 16 * 1024;
    size_t maxActorEntryBytes = 4 * 1024;
    size_t maxPropertyKeys = 256;  // per table
    size_t maxViewsPerObject = 16;
    int32_t maxPlayersLimit = 255;
    double helloTimeout = 10.0;  // seconds a new peer has to say hello
    double idleTimeout = 30.0;   // seconds a greeted peer may send nothing at all (clients ping every 2 s)
};

struct ServiceStats {
    size_t peers = 0;
    size_t rooms = 0;
    uint64_t ticks = 0;
    uint64_t messagesReceived = 0;
    uint64_t messagesRelayed = 0;  // deliveries to peers, responses included
    uint64_t peersDropped = 0;     // for bad input, floods or limits
    uint64_t writesRefused = 0;    // property writes over a byte budget or to a master key by another actor
    uint64_t cacheRefused = 0;     // cached events, buffered calls or instantiations over a cache bound
    uint64_t joinsRefused = 0;     // joins whose response would not fit a message
    // Messages and their encoded bytes by operation (in) and event (out), indexed by code; 0 holds what had
    // an unknown code or could not be decoded.
    std::array<uint64_t, 17> messagesIn{};
    std::array<uint64_t, 17> bytesIn{};
    std::array<uint64_t, 15> messagesOut{};
    std::array<uint64_t, 15> bytesOut{};
    // Disconnects by cause, the peers' own leaves included.
    std::array<uint64_t, static_cast<size_t>(kLastDisconnectCause) + 1> disconnects{};
};

class Service {
  public:
    Service(ServerTransport& transport, ServiceOptions options = {}, Clock clock = SteadyClock(),
            LogSink log = {});
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Handles what arrived, sends room-list updates and flushes.
    void Tick();
    // Service clock, seconds.
    double Now() const { return clock_(); }
    ServiceStats Stats() const;
    size_t PeerCount() const { return peers_.size(); }
    const Room* FindRoom(const std::string& name) const;
    // Players of every room, in no particular order.
    std::vector<size_t> RoomPlayerCounts() const;

  private:
    struct Peer {
        PeerId id = 0;
        double connectedAt = 0.0;
        double lastActivity = 0.0;  // last operation, any channel
        bool hello = false;
        std::string appVersion;
        std::string nickName;
        std::string userId;
        bool inLobby = false;
        std::string room;         // empty: not in a room
        uint32_t roomNumber = 0;  // the room's key on the relay path; 0: not in a room
        int32_t actor = 0;
        RateLimiter reliable;
        RateLimiter stream;
    };
    struct Request;

    void OnConnected(PeerId id);
    void OnReceived(PeerId id, Channel channel, std::span<const uint8_t> bytes);
    void Handle(Peer& peer, Request& req);
    // Streams, calls and events that are not cached: checked and routed from the scanned message and
    // forwarded as received with the service's stamps. False leaves the message to the full decoder.
    bool Relay(Peer& peer, Channel channel, std::span<const uint8_t> bytes);
    bool RelayStream(Peer& peer, Room& room, Channel channel);
    bool RelayRpc(Peer& peer, Room& room);
    bool RelayEvent(Peer& peer, Room& room);
    // Starts relay_ as the event `code` with `entries` parameters, the sender stamp first.
    void BeginRelay(EventCode code, size_t entries, int32_t sender);
    void AppendRaw(Param key, std::span<const uint8_t> raw);
    // Adds ServerTime; false (and logged) when the result is over the message limit.
    bool EndRelay();
    void Drop(PeerId id, DisconnectCause cause, const std::string& why);

    void OnHello(Peer& peer, Request& req);
    void OnJoinLobby(Peer& peer, Request& req);
    void OnCreateRoom(Peer& peer, Request& req);
    void OnJoinRoom(Peer& peer, Request& req);
    void OnJoinRandom(Peer& peer, Request& req);
    void OnSetProperties(Peer& peer, Request& req);
    void OnSetNickName(Peer& peer, Request& req);
    void OnInstantiate(Peer& peer, Request& req);
    void OnDestroy(Peer& peer, Request& req);
    void OnRpc(Peer& peer, Request& req);
    void OnRaiseEvent(Peer& peer, Request& req);
    void OnStream(Peer& peer, Request& req);
    void OnSetMasterClient(Peer& peer, Request& req);
    void OnTimeSync(Peer& peer, Request& req);

    void Join(Peer& peer, Room& room, uint8_t op);
    void Leave(Peer& peer);
    void DestroyObject(Room& room, int32_t anyViewId, int32_t sender, bool notify);
    void SetMaster(Room& room, int32_t actor);
    static bool IsRoomObject(const Room& room, int32_t viewId);
    // Who may write a view's stream: the creator, or the master client for scene views, room objects and
    // objects whose creator left. The relay path and the full decoder ask the same question.
    static bool OwnsStream(const Room& room, int32_t viewId, int32_t actor);
    bool ValidView(const Room& room, int32_t viewId) const;
    bool CheckSecret(const Room& room, const std::string& secret) const;
    bool Full(const Room& room) const;
    // Refuses (false) an event the room's cache cannot take; the caller answers the sender.
    bool AddToCache(Room& room, CachedEvent event);
    size_t EncodedBytes(const Value& value);
    size_t EncodedBytes(const Message& message);
    void SweepPeers(double now);

    void Respond(Peer& peer, uint8_t op, ReturnCode code, const std::string& debug = {}, Message extra = {});
    // Encodes into buffer_; false (and logged) when the result is over the message limit.
    bool Encode(const Message& message);
    void SendTo(PeerId id, Channel channel, const Message& message);
    void SendBytes(PeerId id, Channel channel, uint8_t code, std::span<const uint8_t> bytes);
    void BroadcastBytes(const Room& room, Channel channel, uint8_t code, std::span<const uint8_t> bytes,
                        int32_t except);
    void CountOut(uint8_t code, size_t bytes, size_t copies);
    // Sends to the room's actors; `except` 0 sends to all.
    void Broadcast(const Room& room, Channel channel, const Message& message, int32_t except);
    void SendToActor(const Room& room, int32_t actor, Channel channel, const Message& message);
    // To each listed actor in the room once, however often it is named.
    void SendToEach(const Room& room, const std::vector<int32_t>& actors, const Message& message);
    // Marks the room's listing for the lobby's next update.
    void Relist(Room& room);
    void SendLobbyUpdates();
    ValueArray RoomListFor(const std::string& appVersion) const;
    // The entries as one or more messages that each fit the codec limits.
    std::vector<Message> RoomListMessages(EventCode first, ValueArray entries) const;

    Peer* FindPeer(PeerId id);
    Room* RoomOf(const Peer& peer);
    void Log(LogLevel level, const std::string& text) const;

    ServerTransport& transport_;
    ServiceOptions options_;
    Clock clock_;
    LogSink log_;
    std::unordered_map<PeerId, Peer> peers_;
    std::map<std::string, Room> rooms_;
    // The same rooms by number, for the relay path; entries point into rooms_ and go with them.
    std::unordered_map<uint32_t, Room*> roomsByNumber_;
    uint32_t nextRoomKey_ = 1;
    std::vector<uint32_t> relisted_;  // rooms whose listing changed since the last update, by number
    std::vector<Room*> relistRooms_;
    std::vector<std::pair<std::string, std::string>>
        unlisted_;  // (version, name) of removed rooms the lobby saw
    std::array<uint8_t, 32> secretKey_{};
    uint64_t nextRoomNumber_ = 1;
    std::vector<TransportEvent> events_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> scratch_;
    MessageScan scan_;
    std::vector<uint8_t> relay_;
    std::vector<PeerId> recipients_;
    double nextSweep_ = 0.0;
    ServiceStats stats_;
};

}  // namespace kora::net
