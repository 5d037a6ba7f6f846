#pragma once
// The room-service client of one runtime (`runtime.Service<NetworkClient>()`, or NetworkClient::Get() for the
// current runtime). It pumps incoming messages in the network phase of the frame and flushes outgoing ones at
// its end; callbacks, remote calls and streams therefore run on the main thread between frame hooks.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime_system.h"
#include "platform/net/callbacks.h"
#include "platform/net/codec.h"
#include "platform/net/embedded_service.h"
#include "platform/net/message_info.h"
#include "platform/net/room_info.h"
#include "platform/net/transport.h"

namespace kora {
class Component;
class GameObject;
}  // namespace kora

namespace kora::net {

class NetView;

struct NetworkSettings {
    std::string appId = "kora";
    std::string appVersion = "1";
    // "host:port" of a kora-server; empty: the embedded service.
    std::string server;
    // Region tokens to "host:port" (empty address: the embedded service). With an empty table every region is
    // the embedded service; with a table, an unknown token fails with InvalidRegion.
    std::map<std::string, std::string> regions;
    // The in-process service to use when no server applies; made on demand when null.
    std::shared_ptr<EmbeddedService> embedded;
    Clock clock;                 // the client's clock; steady time when empty (tests pass a virtual one)
    int sendRate = 20;           // stream packets per second at most
    int serializationRate = 10;  // observed components are written this often per second
    // Seconds from Connect to the service's welcome before giving up with ConnectTimeout; 0: no limit.
    double connectTimeout = 5.0;
    // A create or join without an answer this long fails with ReturnCode::Timeout.
    double joinTimeout = 10.0;
};

// Traffic of one kind of message: how many and their encoded bytes (the transport's framing not included).
struct TrafficCounter {
    uint64_t messages = 0;
    uint64_t bytes = 0;
    uint64_t maxBytes = 0;  // the largest single message
    void Add(size_t size) {
        ++messages;
        bytes += size;
        if (size > maxBytes) maxBytes = size;
    }
};

// How a raised event is routed and kept.
struct RaiseEventOptions {
    ReceiverGroup receivers = ReceiverGroup::Others;
    std::vector<int32_t> targetActors;  // overrides receivers when set
    EventCaching caching = EventCaching::DoNotCache;
};

enum class ClientState : uint8_t { Disconnected, Connecting, ConnectedToMaster, Joining, Joined, Leaving };

class NetworkClient : public RuntimeSystem {
  public:
    NetworkClient();
    ~NetworkClient() override;
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    // The client of the current runtime.
    static NetworkClient& Get();

    // Connection.
    void SetSettings(NetworkSettings settings);
    const NetworkSettings& settings() const { return settings_; }
    bool ConnectUsingSettings();
    bool ConnectToRegion(const std::string& region);
    void Disconnect();
    bool IsConnected() const {
        return state_ != ClientState::Disconnected && state_ != ClientState::Connecting;
    }
    bool IsConnectedAndReady() const { return state_ == ClientState::ConnectedToMaster || InRoom(); }
    ClientState State() const { return state_; }
    DisconnectCause LastDisconnectCause() const { return lastCause_; }
    // Offline mode: an in-process service of its own; rooms, calls and objects behave as online, alone.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return offline_; }

    // Identity.
    void SetNickName(const std::string& nick);
    const std::string& NickName() const { return nickName_; }
    void SetUserId(const std::string& id) { userId_ = id; }
    const std::string& UserId() const { return userId_; }
    const std::string& AppVersion() const { return settings_.appVersion; }

    // Lobby and matchmaking.
    bool JoinLobby();
    bool LeaveLobby();
    bool InLobby() const { return inLobby_; }
    const std::vector<RoomInfo>& RoomList() const { return roomList_; }
    bool CreateRoom(const std::string& name, const RoomOptions& options = {});
    bool JoinRoom(const std::string& name, const std::string& secret = {});
    bool JoinRandomRoom(const ValueTable& expectedProperties = {}, int32_t maxPlayers = 0);
    bool LeaveRoom();
    bool InRoom() const { return state_ == ClientState::Joined; }

    // The current room.
    const std::string& RoomName() const { return room_.name; }
    int32_t RoomMaxPlayers() const { return room_.maxPlayers; }
    bool RoomIsOpen() const { return room_.open; }
    bool RoomIsVisible() const { return room_.visible; }
    // Room options; the service accepts them from the master client only.
    void SetRoomOpen(bool open);
    void SetRoomVisible(bool visible);
    void SetRoomMaxPlayers(int32_t maxPlayers);
    const ValueTable& RoomProperties() const { return room_.properties; }
    // Partial write. Without `expected` the local copy changes at once; with it (compare-and-set) only when
    // the service accepted the write. Every client, the writer included, gets OnRoomPropertiesUpdate.
    bool SetRoomProperties(const ValueTable& properties, const ValueTable& expected = {});
    Player LocalPlayer() const { return Player(localActor_); }
    Player MasterClient() const { return Player(room_.master); }
    bool IsMasterClient() const { return InRoom() && room_.master == localActor_; }
    bool SetMasterClient(Player player);
    // In join order.
    std::vector<Player> PlayerList() const;
    std::vector<Player> PlayerListOthers() const;
    int32_t PlayerCount() const { return static_cast<int32_t>(room_.players.size()); }
    Player FindPlayer(int32_t actorNumber) const;

    // Time and connection quality.
    // Service time in seconds; agrees across clients to within the round-trip asymmetry.
    double Time() const;
    int GetPing() const { return pingMs_; }
    // While false, incoming messages are kept (in order) instead of delivered.
    bool IsMessageQueueRunning() const { return queueRunning_; }
    void SetMessageQueueRunning(bool running) { queueRunning_ = running; }

    // Networked objects.
    GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                            int group = 0, const ValueArray& data = {});
    // A networked object of the room rather than of its creator (master client only): it stays when the
    // master leaves, and its stream and destroy right pass with the master role.
    GameObject* InstantiateRoomObject(const std::string& templateName, Vector3 position, Quaternion rotation,
                                      int group = 0, const ValueArray& data = {});
    // Destroys a networked object everywhere (creator or master client only).
    void Destroy(GameObject* object);
    NetView* FindView(int32_t viewId) const;

    // Raised events: codes 0..199.
    bool RaiseEvent(uint8_t code, const Value& content, const RaiseEventOptions& options = {});

    // Callback targets: components implementing any of the interfaces of callbacks.h.
    void AddCallbackTarget(Component* target);
    void RemoveCallbackTarget(Component* target);

    // For NetView and Player.
    void RegisterView(NetView& view);
    void UnregisterView(NetView& view);
    void SendRpc(NetView& view, std::string_view method, RpcTarget target, Player player, ValueArray args);
    void SendRpcToActors(NetView& view, std::string_view method, std::vector<int32_t> actors,
                         ValueArray args);
    bool DeliverRpc(NetView& view, const std::string& method, const ValueArray& args,
                    const MessageInfo& info);
    bool SetPlayerProperties(int32_t actor, const ValueTable& properties, const ValueTable& expected);
    struct PlayerData {
        int32_t actor = 0;
        std::string nickName;
        std::string userId;
        ValueTable properties;
    };
    const PlayerData* FindPlayerData(int32_t actor) const;
    int32_t LocalActorNr() const { return localActor_; }

    // Frame phases.
    void OnNetworkPump() override;
    void OnEndOfFrame() override;
    void OnSceneLoaded() override;

    // Counters for tests and diagnostics.
    uint64_t MessagesSent() const { return messagesSent_; }
    uint64_t MessagesReceived() const { return messagesReceived_; }
    // Per kind: operations sent by their code, events received by theirs; view streams received by sender.
    const TrafficCounter& SentOf(OpCode op) const { return sentByKind_[Code(op)]; }
    const TrafficCounter& ReceivedOf(EventCode ev) const { return receivedByKind_[Code(ev)]; }
    const std::map<int32_t, TrafficCounter>& StreamsReceivedBySender() const { return streamsBySender_; }

  private:
    TrafficCounter sentByKind_[256];
    TrafficCounter receivedByKind_[256];
    std::map<int32_t, TrafficCounter> streamsBySender_;
    struct RoomState {
        std::string name;
        int32_t maxPlayers = 0;
        bool open = true;
        bool visible = true;
        bool cleanupCache = true;
        int32_t master = 0;
        ValueTable properties;
        std::vector<PlayerData> players;  // join order
    };
    struct Incoming {
        Message message;
        Channel channel;
    };

    bool Connect(const std::string& address);
    void Send(OpCode op, Message message, Channel channel = Channel::Reliable);
    double LocalNow() const;
    Clock ServiceClock() const;
    void Poll();
    GameObject* InstantiateAs(const std::string& templateName, Vector3 position, Quaternion rotation,
                              int group, const ValueArray& data, bool roomObject);
    void Handle(const Message& m, Channel channel);
    void OnResponse(const Message& m);
    void OnJoined(const Message& m, OpCode op);
    void OnRoomList(const Message& m, bool full);
    void OnPlayerJoined(const Message& m);
    void OnPlayerLeft(const Message& m);
    void OnPropertiesChanged(const Message& m);
    void OnInstantiateEvent(const Message& m);
    void OnDestroyEvent(const Message& m);
    void OnRpcEvent(const Message& m);
    void OnStreamEvent(const Message& m);
    void OnTimeSync(const Message& m);
    void OnTransportClosed(DisconnectCause cause);
    void StartJoining(OpCode op);
    void JoinTimedOut();
    void ClearRoom();
    void SendTimeSync();
    void SerializeViews();
    int32_t AllocateViewId();
    PlayerData* FindPlayerMutable(int32_t actor);
    void ApplyProperties(ValueTable& table, const ValueTable& changes, std::map<std::string, int>* pending);
    static void AddPending(std::map<std::string, int>& pending, const ValueTable& props);

    template <class I, class F>
    void Dispatch(F&& fn);

    NetworkSettings settings_;
    std::shared_ptr<EmbeddedService> embedded_;  // the one in use, when any
    std::unique_ptr<ClientTransport> transport_;
    ClientState state_ = ClientState::Disconnected;
    DisconnectCause lastCause_ = DisconnectCause::None;
    double connectStartedAt_ = 0.0;  // LocalNow() of the last Connect
    bool offline_ = false;
    bool inLobby_ = false;
    bool queueRunning_ = true;
    std::string nickName_;
    std::string userId_;
    std::vector<RoomInfo> roomList_;
    RoomState room_;
    int32_t localActor_ = 0;
    std::map<std::string, int> pendingRoomWrites_;  // own writes not yet echoed, per key
    std::map<std::string, int> pendingPlayerWrites_;
    struct PendingWrite {
        int32_t actor = 0;
        ValueTable properties;
        bool compareAndSet = false;  // or a room-option write: nothing to undo
    };
    std::deque<PendingWrite> pendingWrites_;  // answered in send order
    std::deque<Incoming> queue_;
    std::vector<TransportEvent> events_;
    std::vector<uint8_t> buffer_;
    std::vector<Ref<Component>> targets_;
    std::unordered_map<int32_t, Ref<NetView>> views_;
    std::unordered_map<int32_t, Ref<GameObject>> instantiated_;  // first view id -> root
    std::vector<Incoming> waitingForScene_;                      // calls to scene views that do not exist yet
    static constexpr size_t kMaxWaitingForScene = 1024;
    bool replayingForScene_ = false;
    int32_t nextViewNumber_ = 1;
    double timeOffset_ = 0.0;
    double bestRtt_ = 1e9;
    double nextTimeSync_ = 0.0;
    int timeSyncsSent_ = 0;
    int pingMs_ = 0;
    OpCode joinOp_ = OpCode::JoinRoom;
    double joinDeadline_ = 0.0;
    int joinsAbandoned_ = 0;  // join answers still to come for joins that timed out
    int silentLeaves_ = 0;    // leaves of rooms such a late answer seated us in
    double nextSerialize_ = 0.0;
    uint64_t messagesSent_ = 0;
    uint64_t messagesReceived_ = 0;
};

}  // namespace kora::net
