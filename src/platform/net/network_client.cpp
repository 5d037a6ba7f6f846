/*
 * Runs the client side of a multiplayer session: connection, lobby, room state, networked objects,
 * remote calls and a shared clock. Operations send an encoded message; replies and events come in
 * through Poll, go to Handle directly or by way of queue_, and reach the callback targets through
 * Dispatch. state_ decides what is allowed: Connect leads to Connecting, the Hello reply to
 * ConnectedToMaster, a join to Joining and then Joined. OnNetworkPump takes in traffic and checks
 * the deadlines, while OnEndOfFrame writes the streams of owned views and flushes the transport.
 */
#include "platform/net/network_client.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/net/enet_transport.h"
#include "platform/net/net_view.h"
#include "platform/net/observed.h"
#include "platform/net/rpc_registry.h"

namespace kora::net {

namespace {

// Splits at the last colon, so a:b:5055 gives host a:b and port 5055. An empty host, a port
// outside 1 to 65535 and text on which std::stoi throws all return false. The host may already be
// written by then, so the outputs count only on true.
bool SplitAddress(const std::string& address, std::string& host, uint16_t& port) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = address.substr(0, colon);
    try {
        const int p = std::stoi(address.substr(colon + 1));
        if (p <= 0 || p > 65535) return false;
        port = static_cast<uint16_t>(p);
    } catch (...) {
        return false;
    }
    return true;
}

// When Get yields no pointer the fallback is used, so a handler sees a default such as actor 0 or
// an empty table rather than an error, and must itself check the values it cannot do without.
template <typename T>
T ParamOr(const Message& m, Param p, T fallback) {
    const T* v = m.Get<T>(Key(p));
    return v ? *v : fallback;
}

RoomInfo ToRoomInfo(const ValueTable& t) {
    RoomInfo r;
    auto get = [&](const char* key) -> const Value* {
        auto it = t.find(key);
        return it == t.end() ? nullptr : &it->second;
    };
    if (auto* v = get("name"); v && v->As<std::string>()) r.Name = *v->As<std::string>();
    if (auto* v = get("players"); v && v->As<int32_t>()) r.PlayerCount = *v->As<int32_t>();
    if (auto* v = get("maxPlayers"); v && v->As<int32_t>()) r.MaxPlayers = *v->As<int32_t>();
    if (auto* v = get("open"); v && v->As<bool>()) r.IsOpen = *v->As<bool>();
    if (auto* v = get("visible"); v && v->As<bool>()) r.IsVisible = *v->As<bool>();
    if (auto* v = get("removed"); v && v->As<bool>()) r.RemovedFromList = *v->As<bool>();
    if (auto* v = get("properties"); v && v->As<ValueTable>()) r.CustomProperties = *v->As<ValueTable>();
    return r;
}

NetworkClient::PlayerData ToPlayer(const Value& v) {
    NetworkClient::PlayerData p;
    const ValueTable* t = v.As<ValueTable>();
    if (!t) return p;
    for (const auto& [k, item] : *t) {
        if (k == "actor" && item.As<int32_t>()) p.actor = *item.As<int32_t>();
        if (k == "nickName" && item.As<std::string>()) p.nickName = *item.As<std::string>();
        if (k == "userId" && item.As<std::string>()) p.userId = *item.As<std::string>();
        if (k == "properties" && item.As<ValueTable>()) p.properties = *item.As<ValueTable>();
    }
    return p;
}

}  // namespace

NetworkClient::NetworkClient() {
    Runtime::Get().AddSystem(this);
}

// The constructor handed the runtime a plain pointer to this client, so it has to be taken out
// again. Current is used instead of Get because the runtime may already be gone. Callback targets
// hear nothing of this close, as OnTransportClosed is not called.
NetworkClient::~NetworkClient() {
    if (transport_) transport_->Disconnect(DisconnectCause::DisconnectByClientLogic);
    if (Runtime* r = Runtime::Current()) r->RemoveSystem(this);
}

NetworkClient& NetworkClient::Get() {
    return Runtime::Get().Service<NetworkClient>();
}

void NetworkClient::SetSettings(NetworkSettings settings) {
    settings_ = std::move(settings);
}

// Without a configured clock, one static steady clock serves all calls, so readings taken at
// different moments can be compared. Deadlines and round trips use this value and not Time, which
// can jump when timeOffset_ changes.
double NetworkClient::LocalNow() const {
    if (settings_.clock) return settings_.clock();
    static const Clock steady = SteadyClock();
    return steady();
}

// The clock a service made by this client runs on; a copy, so the service may outlive the client.
Clock NetworkClient::ServiceClock() const {
    return settings_.clock ? settings_.clock : SteadyClock();
}

double NetworkClient::Time() const {
    return LocalNow() + timeOffset_;
}

bool NetworkClient::ConnectUsingSettings() {
    return Connect(offline_ ? std::string() : settings_.server);
}

// Offline mode, or settings without regions, leads to the in-process service whatever the region
// name. An unknown region also dispatches OnDisconnected, so a caller that waits for callbacks
// gets an answer as well as the false result.
bool NetworkClient::ConnectToRegion(const std::string& region) {
    if (offline_ || settings_.regions.empty()) return Connect({});
    auto it = settings_.regions.find(region);
    if (it == settings_.regions.end()) {
        Debug::LogWarning("Unknown region \"" + region + "\"");
        lastCause_ = DisconnectCause::InvalidRegion;
        Dispatch<IConnectionCallbacks>(
            [](IConnectionCallbacks& c) { c.OnDisconnected(DisconnectCause::InvalidRegion); });
        return false;
    }
    return Connect(it->second);
}

// The address picks the transport: empty means an EmbeddedService in this process, anything else
// must be host:port for ENet. A bad address returns before state_ or transport_ changes, so the
// call can be repeated. The result only tells how starting the transport went; the connection is
// usable once the Hello reply arrives.
bool NetworkClient::Connect(const std::string& address) {
    if (state_ != ClientState::Disconnected) {
        Debug::LogWarning("Connect called while already connected or connecting");
        return false;
    }
    if (address.empty()) {
        if (offline_) {
            // A service of our own, on our clock.
            embedded_ = std::make_shared<EmbeddedService>(ServiceOptions{}, ServiceClock());
        } else {
            // Kept in the settings, so a later Connect with the same settings meets the same
            // service again. Offline mode makes a fresh private one each time instead.
            if (!settings_.embedded)
                settings_.embedded = std::make_shared<EmbeddedService>(ServiceOptions{}, ServiceClock());
            embedded_ = settings_.embedded;
        }
        transport_ = embedded_->network().CreateClient();
    } else {
        std::string host;
        uint16_t port = 0;
        if (!SplitAddress(address, host, port)) {
            Debug::LogError("Bad server address \"" + address + "\" (expected host:port)");
            return false;
        }
        embedded_.reset();
        transport_ = CreateEnetClient(host, port);
    }
    state_ = ClientState::Connecting;
    lastCause_ = DisconnectCause::None;
    connectStartedAt_ = LocalNow();
    return transport_->Connect();
}

// Does not wait for the transport's own Disconnected event, so OnDisconnected runs inside this
// call. The flush must come before OnTransportClosed, which releases the transport.
void NetworkClient::Disconnect() {
    if (!transport_) return;
    transport_->Disconnect(DisconnectCause::DisconnectByClientLogic);
    transport_->Flush();
    OnTransportClosed(DisconnectCause::DisconnectByClientLogic);
}

// Disconnects under the old mode, then sets the flag before ConnectUsingSettings, which reads it
// to choose the address. Turning offline mode off only disconnects; the caller has to connect
// again.
void NetworkClient::SetOfflineMode(bool offline) {
    if (offline == offline_) return;
    if (state_ != ClientState::Disconnected) Disconnect();
    offline_ = offline;
    if (offline_) ConnectUsingSettings();
}

void NetworkClient::SetNickName(const std::string& nick) {
    nickName_ = nick;
    if (PlayerData* p = FindPlayerMutable(localActor_)) p->nickName = nick;
    if (IsConnected()) Send(OpCode::SetNickName, Message().Set(Key(Param::NickName), Value(nick)));
}

// The op replaces any code already in the message, and buffer_ is reused to spare an allocation
// per message. Without a transport the message is dropped silently and not counted, which is why
// operations such as JoinRoom check state_ first.
void NetworkClient::Send(OpCode op, Message message, Channel channel) {
    if (!transport_) return;
    message.code = Code(op);
    buffer_.clear();
    EncodeMessage(message, buffer_);
    transport_->Send(channel, buffer_);
    ++messagesSent_;
    sentByKind_[message.code].Add(buffer_.size());
}

// --- Lobby and matchmaking ---

bool NetworkClient::JoinLobby() {
    if (state_ != ClientState::ConnectedToMaster) {
        Debug::LogWarning("JoinLobby needs a connection outside a room");
        return false;
    }
    Send(OpCode::JoinLobby, {});
    return true;
}

bool NetworkClient::LeaveLobby() {
    if (!inLobby_) return false;
    inLobby_ = false;
    Send(OpCode::LeaveLobby, {});
    return true;
}

// The result only says that the request was sent; the room is entered when OnResponse handles the
// reply. StartJoining sets the deadline after which JoinTimedOut gives up. MasterKeys and Secret
// travel only when set, the other options always.
bool NetworkClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (state_ != ClientState::ConnectedToMaster) {
        Debug::LogWarning("CreateRoom needs a connection outside a room");
        return false;
    }
    ValueArray lobbyKeys;
    for (const auto& k : options.CustomRoomPropertiesForLobby)
        lobbyKeys.emplace_back(k);
    Message m;
    m.Set(Key(Param::RoomName), Value(name));
    m.Set(Key(Param::MaxPlayers), Value(options.MaxPlayers));
    m.Set(Key(Param::IsOpen), Value(options.IsOpen));
    m.Set(Key(Param::IsVisible), Value(options.IsVisible));
    m.Set(Key(Param::CleanupCache), Value(options.CleanupCacheOnLeave));
    m.Set(Key(Param::PublishUserId), Value(options.PublishUserId));
    m.Set(Key(Param::Properties), Value(options.CustomRoomProperties));
    m.Set(Key(Param::LobbyProperties), Value(std::move(lobbyKeys)));
    if (!options.MasterClientKeys.empty()) {
        ValueArray masterKeys;
        for (const auto& k : options.MasterClientKeys)
            masterKeys.emplace_back(k);
        m.Set(Key(Param::MasterKeys), Value(std::move(masterKeys)));
    }
    if (!options.JoinSecret.empty()) m.Set(Key(Param::Secret), Value(options.JoinSecret));
    Send(OpCode::CreateRoom, std::move(m));
    StartJoining(OpCode::CreateRoom);
    return true;
}

bool NetworkClient::JoinRoom(const std::string& name, const std::string& secret) {
    if (state_ != ClientState::ConnectedToMaster) {
        Debug::LogWarning("JoinRoom needs a connection outside a room");
        return false;
    }
    Message m;
    m.Set(Key(Param::RoomName), Value(name));
    if (!secret.empty()) m.Set(Key(Param::Secret), Value(secret));
    Send(OpCode::JoinRoom, std::move(m));
    StartJoining(OpCode::JoinRoom);
    return true;
}

bool NetworkClient::JoinRandomRoom(const ValueTable& expectedProperties, int32_t maxPlayers) {
    if (state_ != ClientState::ConnectedToMaster) {
        Debug::LogWarning("JoinRandomRoom needs a connection outside a room");
        return false;
    }
    Message m;
    if (!expectedProperties.empty()) m.Set(Key(Param::Properties), Value(expectedProperties));
    if (maxPlayers > 0) m.Set(Key(Param::MaxPlayers), Value(maxPlayers));
    Send(OpCode::JoinRandom, std::move(m));
    StartJoining(OpCode::JoinRandom);
    return true;
}

// The local room goes at once, but until the reply arrives state_ is Leaving, and the join
// operations refuse because they need ConnectedToMaster.
bool NetworkClient::LeaveRoom() {
    if (!InRoom()) return false;
    Send(OpCode::LeaveRoom, {});
    ClearRoom();
    state_ = ClientState::Leaving;
    return true;
}

// Destroys what was instantiated over the network and forgets the calls and property writes tied
// to this room. An object may already have been destroyed on its own, so each Ref is checked
// first.
void NetworkClient::ClearRoom() {
    for (auto& [id, root] : instantiated_)
        if (GameObject* go = root.get()) kora::Destroy(go);
    instantiated_.clear();
    waitingForScene_.clear();
    pendingRoomWrites_.clear();
    pendingPlayerWrites_.clear();
    pendingWrites_.clear();
    room_ = RoomState{};
    localActor_ = 0;
}

// --- Room state ---

std::vector<Player> NetworkClient::PlayerList() const {
    std::vector<Player> out;
    for (const auto& p : room_.players)
        out.emplace_back(p.actor);
    return out;
}

std::vector<Player> NetworkClient::PlayerListOthers() const {
    std::vector<Player> out;
    for (const auto& p : room_.players)
        if (p.actor != localActor_) out.emplace_back(p.actor);
    return out;
}

Player NetworkClient::FindPlayer(int32_t actorNumber) const {
    return FindPlayerData(actorNumber) ? Player(actorNumber) : Player();
}

const NetworkClient::PlayerData* NetworkClient::FindPlayerData(int32_t actor) const {
    for (const auto& p : room_.players)
        if (p.actor == actor) return &p;
    return nullptr;
}

NetworkClient::PlayerData* NetworkClient::FindPlayerMutable(int32_t actor) {
    for (auto& p : room_.players)
        if (p.actor == actor) return &p;
    return nullptr;
}

// Counts the own writes per key whose echo is still to come: writing score twice gives 2, and each
// echo or refusal takes one off. Until the count is used up, ApplyProperties ignores other
// clients' values for that key.
void NetworkClient::AddPending(std::map<std::string, int>& pending, const ValueTable& props) {
    for (const auto& [k, v] : props)
        ++pending[k];
}

void NetworkClient::ApplyProperties(ValueTable& table, const ValueTable& changes,
                                    std::map<std::string, int>* pending) {
    for (const auto& [k, v] : changes) {
        // A key with an own write in flight keeps the local value: the service applies that write after this
        // one.
        if (pending) {
            auto it = pending->find(k);
            if (it != pending->end() && it->second > 0) continue;
        }
        if (v.IsNil())
            table.erase(k);
        else
            table[k] = v;
    }
}

// A plain write is applied here at once, so its echo only lowers the pending count. With expected
// values the service decides, and nothing changes here before the echo. Setting round to 2 shows 2
// immediately; setting it to 2 with round 1 expected shows the old value until the service
// confirms.
bool NetworkClient::SetRoomProperties(const ValueTable& properties, const ValueTable& expected) {
    if (!InRoom()) {
        Debug::LogWarning("SetRoomProperties outside a room");
        return false;
    }
    Message m;
    m.Set(Key(Param::ActorNr), Value(int32_t{0}));
    m.Set(Key(Param::Properties), Value(properties));
    if (!expected.empty()) {
        m.Set(Key(Param::Expected), Value(expected));
    } else {
        ApplyProperties(room_.properties, properties, nullptr);
        AddPending(pendingRoomWrites_, properties);
    }
    // Each SetProperties message needs exactly one entry here, because OnResponse matches replies
    // to writes by order alone. A send without its entry would shift every later pairing.
    pendingWrites_.push_back(PendingWrite{0, properties, !expected.empty()});
    Send(OpCode::SetProperties, std::move(m));
    return true;
}

bool NetworkClient::SetPlayerProperties(int32_t actor, const ValueTable& properties,
                                        const ValueTable& expected) {
    if (!InRoom()) {
        // Outside a room only the local copy exists; it travels with the next join.
        if (actor != 0 && actor != localActor_) return false;
        return false;
    }
    if (actor != localActor_) {
        Debug::LogWarning("A player writes only its own properties (actor " + std::to_string(actor) + ")");
        return false;
    }
    Message m;
    m.Set(Key(Param::ActorNr), Value(actor));
    m.Set(Key(Param::Properties), Value(properties));
    // Works as for the room, but counts in pendingPlayerWrites_. One map is enough, since only the
    // local player's properties can be written from here.
    if (!expected.empty()) {
        m.Set(Key(Param::Expected), Value(expected));
    } else if (PlayerData* p = FindPlayerMutable(actor)) {
        ApplyProperties(p->properties, properties, nullptr);
        AddPending(pendingPlayerWrites_, properties);
    }
    pendingWrites_.push_back(PendingWrite{actor, properties, !expected.empty()});
    Send(OpCode::SetProperties, std::move(m));
    return true;
}

void NetworkClient::SetRoomOpen(bool open) {
    if (!InRoom()) return;
    room_.open = open;
    // The entry has no properties and is marked compareAndSet, so a refusal leaves the pending
    // counters alone: no key was counted. SetRoomVisible and SetRoomMaxPlayers do the same.
    pendingWrites_.push_back(PendingWrite{0, {}, true});
    Send(OpCode::SetProperties, Message().Set(Key(Param::IsOpen), Value(open)));
}

void NetworkClient::SetRoomVisible(bool visible) {
    if (!InRoom()) return;
    room_.visible = visible;
    pendingWrites_.push_back(PendingWrite{0, {}, true});
    Send(OpCode::SetProperties, Message().Set(Key(Param::IsVisible), Value(visible)));
}

void NetworkClient::SetRoomMaxPlayers(int32_t maxPlayers) {
    if (!InRoom()) return;
    room_.maxPlayers = maxPlayers;
    pendingWrites_.push_back(PendingWrite{0, {}, true});
    Send(OpCode::SetProperties, Message().Set(Key(Param::MaxPlayers), Value(maxPlayers)));
}

// Only asks: room_.master changes when MasterClientSwitched arrives. No PendingWrite is added,
// because the reply to this operation goes to the default branch of OnResponse and would never use
// it up.
bool NetworkClient::SetMasterClient(Player player) {
    if (!IsMasterClient()) return false;
    Send(OpCode::SetMasterClient, Message().Set(Key(Param::ActorNr), Value(player.ActorNumber())));
    return true;
}

bool NetworkClient::RaiseEvent(uint8_t code, const Value& content, const RaiseEventOptions& options) {
    if (!InRoom()) {
        Debug::LogWarning("RaiseEvent outside a room");
        return false;
    }
    if (code > kMaxUserEventCode) {
        Debug::LogError("Event codes above " + std::to_string(kMaxUserEventCode) + " are reserved");
        return false;
    }
    Message m;
    m.Set(Key(Param::EventCode), Value(code));
    m.Set(Key(Param::Data), content);
    m.Set(Key(Param::Receivers), Value(static_cast<uint8_t>(options.receivers)));
    if (!options.targetActors.empty()) m.Set(Key(Param::TargetActors), Value(options.targetActors));
    m.Set(Key(Param::Cache), Value(static_cast<uint8_t>(options.caching)));
    Send(OpCode::RaiseEvent, std::move(m));
    return true;
}

// --- Callback targets ---

void NetworkClient::AddCallbackTarget(Component* target) {
    if (!target) return;
    for (const auto& t : targets_)
        if (t.get() == target) return;
    targets_.emplace_back(target);
}

void NetworkClient::RemoveCallbackTarget(Component* target) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const Ref<Component>& t) { return !t || t.get() == target; }),
                   targets_.end());
}

template <class I, class F>
void NetworkClient::Dispatch(F&& fn) {
    // A callback may add or remove targets; walk a copy.
    const std::vector<Ref<Component>> targets = targets_;
    // Each Ref is resolved just before its call, so a target destroyed by an earlier callback is
    // skipped. One that was removed from targets_ during the walk but is still alive gets this
    // last call.
    for (const auto& t : targets) {
        Component* c = t.get();
        if (!c) continue;
        if (I* i = dynamic_cast<I*>(c)) fn(*i);
    }
}

// --- Views and objects ---

void NetworkClient::RegisterView(NetView& view) {
    // An id held by another live view stays with that view, since views_ maps one id to one view
    // and incoming calls would otherwise change their target. An entry whose view is gone is
    // simply replaced.
    auto it = views_.find(view.viewId);
    if (it != views_.end() && it->second && it->second.get() != &view) {
        Debug::LogError("View id " + std::to_string(view.viewId) + " is used twice (" + view.name() + ", " +
                        it->second->name() + ")");
        return;
    }
    views_[view.viewId] = Ref<NetView>(&view);
}

// Removes the entry only when it belongs to this view or is dead. A duplicate that RegisterView
// refused must not take out the view that holds the id when it is destroyed.
void NetworkClient::UnregisterView(NetView& view) {
    auto it = views_.find(view.viewId);
    if (it != views_.end() && (!it->second || it->second.get() == &view)) views_.erase(it);
}

// A view already marked for destruction counts as missing, so late calls and stream data no longer
// reach it.
NetView* NetworkClient::FindView(int32_t viewId) const {
    auto it = views_.find(viewId);
    if (it == views_.end()) return nullptr;
    NetView* v = it->second.get();
    return v && !v->destroyRequested() ? v : nullptr;
}

// An id is localActor_ * kViewsPerActor + n, with n from 1 to kViewsPerActor - 1, so the ranges of
// two actors do not overlap and the service need not be asked. Were kViewsPerActor 1000, actor 3
// would hand out 3001 to 3999 and then start again at 3001, passing over ids still in views_. A
// full round without a free id returns 0, which no view may use.
int32_t NetworkClient::AllocateViewId() {
    for (int tries = 0; tries < kViewsPerActor - 1; ++tries) {
        const int32_t n = nextViewNumber_;
        nextViewNumber_ = nextViewNumber_ % (kViewsPerActor - 1) + 1;
        const int32_t id = localActor_ * kViewsPerActor + n;
        if (!views_.count(id)) return id;
    }
    return 0;
}

GameObject* NetworkClient::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                                       int group, const ValueArray& data) {
    return InstantiateAs(templateName, position, rotation, group, data, false);
}

GameObject* NetworkClient::InstantiateRoomObject(const std::string& templateName, Vector3 position,
                                                 Quaternion rotation, int group, const ValueArray& data) {
    if (InRoom() && !IsMasterClient()) {
        Debug::LogError("InstantiateRoomObject of " + templateName + " by a client that is not the master");
        return nullptr;
    }
    return InstantiateAs(templateName, position, rotation, group, data, true);
}

// Creates the object here first and then tells the others. beforeAwake hands out the ids, so Awake
// already finds one to register. They are listed in the order of GetComponentsInChildren, and
// OnInstantiateEvent gives them out by the same walk, so a template must have the same views in
// the same order on every client.
GameObject* NetworkClient::InstantiateAs(const std::string& templateName, Vector3 position,
                                         Quaternion rotation, int group, const ValueArray& data,
                                         bool roomObject) {
    if (!InRoom()) {
        Debug::LogError("Instantiate of " + templateName + " outside a room");
        return nullptr;
    }
    std::vector<int32_t> ids;
    bool exhausted = false;
    InstantiateOptions o;
    o.setPose = true;
    o.position = position;
    o.rotation = rotation;
    const double now = Time();
    o.beforeAwake = [&](GameObject& root) {
        std::vector<NetView*> views;
        root.GetComponentsInChildren(views, true);
        for (NetView* v : views) {
            const int32_t id = AllocateViewId();
            if (id == 0) exhausted = true;
            // A room object has no creating actor: its owner is whoever is master.
            v->Setup(id, roomObject ? 0 : localActor_, data, now, templateName);
            ids.push_back(id);
        }
    };
    GameObject* go = kora::Instantiate(templateName, o);
    if (!go) return nullptr;
    // Checked before anything is sent, so the failed object never appears on other clients. It is
    // destroyed whole rather than left with some views lacking an id.
    if (exhausted) {
        Debug::LogError("No free view ids left for " + templateName);
        kora::Destroy(go);
        return nullptr;
    }
    if (ids.empty()) {
        Debug::LogWarning("Template " + templateName + " has no NetView; it exists on this client only");
        return go;
    }
    // The first id stands for the whole object: OnDestroyEvent looks it up by this key. It must be
    // read before ids is moved into the message.
    instantiated_[ids.front()] = Ref<GameObject>(go);
    Message m;
    m.Set(Key(Param::Template), Value(templateName));
    m.Set(Key(Param::Position), Value(position));
    m.Set(Key(Param::Rotation), Value(rotation));
    m.Set(Key(Param::ViewIds), Value(std::move(ids)));
    m.Set(Key(Param::Group), Value(static_cast<int32_t>(group)));
    if (!data.empty()) m.Set(Key(Param::Data), Value(data));
    if (roomObject) m.Set(Key(Param::RoomObject), Value(true));
    Send(OpCode::Instantiate, std::move(m));
    return go;
}

// Scene views, objects without a NetView of their own and calls outside a room concern this client
// alone. Otherwise only the owner or the master may destroy. The instantiated_ entry goes first,
// so a Destroy event for the same id would find nothing left to do.
void NetworkClient::Destroy(GameObject* object) {
    if (!object) return;
    NetView* view = object->GetComponent<NetView>();
    if (!view || view->IsSceneView() || !InRoom()) {
        kora::Destroy(object);
        return;
    }
    if (!view->IsMine() && !IsMasterClient()) {
        Debug::LogWarning("Cannot destroy " + object->name() + ": owned by actor " +
                          std::to_string(view->OwnerActorNr()));
        return;
    }
    for (auto it = instantiated_.begin(); it != instantiated_.end(); ++it) {
        if (it->second.get() == object) {
            instantiated_.erase(it);
            break;
        }
    }
    Send(OpCode::Destroy, Message().Set(Key(Param::ViewId), Value(static_cast<int32_t>(view->viewId))));
    kora::Destroy(object);
}

// All and AllBuffered run here before the message is built, while args is still intact; it is
// moved into the message afterwards. In a room the ViaServer targets do not run here but wait for
// the service to send the call back. Outside a room no service stands between, so they run
// directly too.
void NetworkClient::SendRpc(NetView& view, std::string_view method, RpcTarget target, Player player,
                            ValueArray args) {
    const bool runsHere = target == RpcTarget::All || target == RpcTarget::AllBuffered;
    const bool viaServer = target == RpcTarget::AllViaServer || target == RpcTarget::AllBufferedViaServer;
    if (!InRoom()) {
        if (runsHere || viaServer)
            DeliverRpc(view, std::string(method), args, MessageInfo{LocalPlayer(), view.viewId, Time()});
        else
            Debug::LogWarning("RPC " + std::string(method) + " outside a room reaches nobody");
        return;
    }
    if (runsHere)
        DeliverRpc(view, std::string(method), args, MessageInfo{LocalPlayer(), view.viewId, Time()});
    Message m;
    m.Set(Key(Param::ViewId), Value(static_cast<int32_t>(view.viewId)));
    m.Set(Key(Param::Method), Value(std::string(method)));
    m.Set(Key(Param::Target), Value(static_cast<uint8_t>(target)));
    if (target == RpcTarget::Player) m.Set(Key(Param::ActorNr), Value(player.ActorNumber()));
    m.Set(Key(Param::Args), Value(std::move(args)));
    Send(OpCode::Rpc, std::move(m));
}

void NetworkClient::SendRpcToActors(NetView& view, std::string_view method, std::vector<int32_t> actors,
                                    ValueArray args) {
    if (!InRoom()) {
        // Alone outside a room, only the local copy can be among the receivers.
        if (std::find(actors.begin(), actors.end(), LocalActorNr()) != actors.end())
            DeliverRpc(view, std::string(method), args, MessageInfo{LocalPlayer(), view.viewId, Time()});
        else
            Debug::LogWarning("RPC " + std::string(method) + " outside a room reaches nobody");
        return;
    }
    if (actors.empty()) return;
    Message m;
    m.Set(Key(Param::ViewId), Value(static_cast<int32_t>(view.viewId)));
    m.Set(Key(Param::Method), Value(std::string(method)));
    m.Set(Key(Param::TargetActors), Value(std::move(actors)));
    m.Set(Key(Param::Args), Value(std::move(args)));
    Send(OpCode::Rpc, std::move(m));
}

// Runs the method on each component that declares it, at most once per component. An invoker that
// returns false did not take the call, so the next one is tried; true with an error text means the
// method was found but the call was dropped. The result tells whether any component declared the
// method, not whether it ran.
bool NetworkClient::DeliverRpc(NetView& view, const std::string& method, const ValueArray& args,
                               const MessageInfo& info) {
    const auto* invokers = RpcRegistry::Instance().Find(method);
    if (!invokers) {
        Debug::LogWarning("RPC " + method + " to " + view.name() + ": no component declares it");
        return false;
    }
    bool declared = false;
    // Handlers may add components; walk a snapshot.
    std::vector<Component*> components;
    for (const auto& c : view.gameObject().components())
        components.push_back(c.get());
    for (Component* c : components) {
        for (const auto& invoke : *invokers) {
            std::string error;
            if (!invoke(*c, args, info, error)) continue;
            declared = true;
            if (!error.empty()) Debug::LogWarning("RPC to " + view.name() + " dropped: " + error);
            break;
        }
    }
    if (!declared) Debug::LogWarning("RPC " + method + " to " + view.name() + ": no component declares it");
    return declared;
}

// --- Pump ---

void NetworkClient::OnNetworkPump() {
    // Polling comes before the timeout check, so a reply handled during Poll wins over a deadline
    // that has just passed.
    Poll();
    if (state_ == ClientState::Connecting && transport_ && settings_.connectTimeout > 0 &&
        LocalNow() - connectStartedAt_ >= settings_.connectTimeout) {
        // The service only needs to know the client left; the named cause is for this side.
        transport_->Disconnect(DisconnectCause::DisconnectByClientLogic);
        transport_->Flush();
        OnTransportClosed(DisconnectCause::ConnectTimeout);
    }
    // queueRunning_ is tested on every turn because a handler may pause the queue. Each message is
    // taken out before it is handled, since a handler that disconnects clears queue_.
    while (queueRunning_ && !queue_.empty()) {
        Incoming in = std::move(queue_.front());
        queue_.pop_front();
        Handle(in.message, in.channel);
    }
    if (IsConnected() && LocalNow() >= nextTimeSync_) SendTimeSync();
    if (state_ == ClientState::Joining && LocalNow() >= joinDeadline_) JoinTimedOut();
}

// joinOp_ is kept because a timeout brings no reply that would say which failure callback to call.
void NetworkClient::StartJoining(OpCode op) {
    state_ = ClientState::Joining;
    joinOp_ = op;
    joinDeadline_ = LocalNow() + settings_.joinTimeout;
}

// Gives up on this side while the service may still answer. joinsAbandoned_ records the reply
// still owed, so that OnResponse can swallow it and, if the join did succeed, leave that room
// again. state_ returns to ConnectedToMaster, where a new join is accepted.
void NetworkClient::JoinTimedOut() {
    state_ = ClientState::ConnectedToMaster;
    ++joinsAbandoned_;
    Debug::LogWarning("Joining failed: Timeout (no answer from the service in " +
                      std::to_string(static_cast<int>(settings_.joinTimeout)) + " s)");
    const std::string why = "no answer from the service in time";
    Dispatch<IMatchmakingCallbacks>([&](IMatchmakingCallbacks& c) {
        if (joinOp_ == OpCode::CreateRoom)
            c.OnCreateRoomFailed(ReturnCode::Timeout, why);
        else if (joinOp_ == OpCode::JoinRoom)
            c.OnJoinRoomFailed(ReturnCode::Timeout, why);
        else
            c.OnJoinRandomFailed(ReturnCode::Timeout, why);
    });
}

void NetworkClient::OnEndOfFrame() {
    // Streams are written before the flush, so the state at the end of this frame goes out with
    // it.
    if (InRoom()) SerializeViews();
    if (embedded_) embedded_->Tick();
    if (transport_) transport_->Flush();
}

void NetworkClient::OnSceneLoaded() {
    // Calls to scene views that arrived before the scene existed.
    std::vector<Incoming> waiting;
    // The swap leaves the list empty for calls that come later. The flag makes this the only
    // replay: a call whose view is still missing goes on to OnRpcEvent, which warns and drops it,
    // instead of waiting for yet another scene.
    waiting.swap(waitingForScene_);
    replayingForScene_ = true;
    for (auto& in : waiting)
        Handle(in.message, in.channel);
    replayingForScene_ = false;
}

// The embedded service ticks first, so what it sends can be picked up in the same turn. A close
// ends the loop and is acted on after it, because OnTransportClosed releases the transport and
// resets the state that handlers work on.
void NetworkClient::Poll() {
    if (embedded_) embedded_->Tick();
    if (!transport_) return;
    events_.clear();
    transport_->Poll(events_);
    bool closed = false;
    DisconnectCause cause = DisconnectCause::None;
    for (auto& ev : events_) {
        switch (ev.type) {
            // An open transport is not enough: Hello introduces the client, and only its reply
            // moves state_ on to ConnectedToMaster.
            case TransportEvent::Type::Connected: {
                Message hello;
                hello.Set(Key(Param::AppId), Value(settings_.appId));
                hello.Set(Key(Param::AppVersion), Value(settings_.appVersion));
                hello.Set(Key(Param::NickName), Value(nickName_));
                hello.Set(Key(Param::UserId), Value(userId_));
                Send(OpCode::Hello, std::move(hello));
                Dispatch<IConnectionCallbacks>([](IConnectionCallbacks& c) { c.OnConnected(); });
                break;
            }
            case TransportEvent::Type::Received: {
                auto decoded = DecodeMessage(ev.bytes);
                if (!decoded.ok()) {
                    Debug::LogWarning("Dropped a malformed message from the service: " + decoded.error);
                    break;
                }
                ++messagesReceived_;
                receivedByKind_[decoded.value.code].Add(ev.bytes.size());
                if (decoded.value.code == Code(EventCode::Stream))
                    streamsBySender_[ParamOr<int32_t>(decoded.value, Param::Sender, 0)].Add(ev.bytes.size());
                // The clock keeps syncing while the queue is paused.
                if (decoded.value.code == Code(EventCode::TimeSync)) {
                    OnTimeSync(decoded.value);
                    break;
                }
                // Handled directly only when nothing older waits, so messages keep their order of
                // arrival. With two left over from a pause, a third goes behind them even if the
                // queue is running again.
                if (queueRunning_ && queue_.empty())
                    Handle(decoded.value, ev.channel);
                else
                    queue_.push_back(Incoming{std::move(decoded.value), ev.channel});
                break;
            }
            case TransportEvent::Type::Disconnected:
                closed = true;
                cause = ev.cause;
                break;
        }
        if (closed) break;
    }
    if (closed) OnTransportClosed(cause);
}

// Common end of a connection, whether by Disconnect, by timeout or by a transport event. The reset
// is finished before OnDisconnected is dispatched, so a callback may call Connect without the new
// attempt being wiped. wasOpen keeps a second close from being reported again.
void NetworkClient::OnTransportClosed(DisconnectCause cause) {
    const bool wasOpen = state_ != ClientState::Disconnected;
    lastCause_ = cause;
    state_ = ClientState::Disconnected;
    inLobby_ = false;
    queue_.clear();
    room_ = RoomState{};
    localActor_ = 0;
    instantiated_.clear();
    pendingWrites_.clear();
    pendingRoomWrites_.clear();
    pendingPlayerWrites_.clear();
    transport_.reset();
    embedded_.reset();
    timeSyncsSent_ = 0;
    // High enough that the first round trip of the next connection is accepted.
    bestRtt_ = 1e9;
    joinsAbandoned_ = 0;
    silentLeaves_ = 0;
    if (wasOpen) {
        Debug::Log(std::string("Disconnected: ") + DisconnectCauseText(cause));
        Dispatch<IConnectionCallbacks>([cause](IConnectionCallbacks& c) { c.OnDisconnected(cause); });
    }
}

void NetworkClient::SendTimeSync() {
    Send(OpCode::TimeSync, Message().Set(Key(Param::ClientTime), Value(LocalNow())));
    ++timeSyncsSent_;
    // A quick burst first, then a slow beat.
    nextTimeSync_ = LocalNow() + (timeSyncsSent_ < 6 ? 0.1 : 2.0);
}

void NetworkClient::OnTimeSync(const Message& m) {
    const double* sent = m.Get<double>(Key(Param::ClientTime));
    const double* server = m.Get<double>(Key(Param::ServerTime));
    if (!sent || !server) return;
    const double now = LocalNow();
    const double rtt = std::max(0.0, now - *sent);
    const int ms = static_cast<int>(std::lround(rtt * 1000.0));
    // The first sample is taken as it is, later ones weigh a quarter: 40 ms followed by 80 ms
    // gives (120 + 80) / 4 = 50.
    pingMs_ = timeSyncsSent_ <= 1 ? ms : (pingMs_ * 3 + ms) / 4;
    // The shortest round trip has the least room for asymmetry; let the bar rise slowly so drift is followed.
    bestRtt_ *= 1.05;
    // From a best of 0.040 s the bar rises to 0.042: a trip of 0.041 is accepted and becomes the
    // new best, one of 0.060 leaves the offset alone. The floor of 1e-6 keeps the bar from
    // sticking at 0, which no factor could raise.
    if (rtt <= bestRtt_) {
        bestRtt_ = std::max(rtt, 1e-6);
        timeOffset_ = *server + rtt / 2.0 - now;
    }
}

// --- Incoming ---

void NetworkClient::Handle(const Message& m, Channel channel) {
    switch (static_cast<EventCode>(m.code)) {
        case EventCode::Response:
            OnResponse(m);
            return;
        case EventCode::RoomList:
            OnRoomList(m, true);
            return;
        case EventCode::RoomListUpdate:
            OnRoomList(m, false);
            return;
        case EventCode::Join:
            OnPlayerJoined(m);
            return;
        case EventCode::Leave:
            OnPlayerLeft(m);
            return;
        case EventCode::MasterClientSwitched: {
            if (!InRoom()) return;
            room_.master = ParamOr<int32_t>(m, Param::MasterClient, 0);
            const Player master(room_.master);
            Dispatch<IInRoomCallbacks>([master](IInRoomCallbacks& c) { c.OnMasterClientSwitched(master); });
            return;
        }
        case EventCode::PropertiesChanged:
            OnPropertiesChanged(m);
            return;
        case EventCode::Instantiate:
            OnInstantiateEvent(m);
            return;
        case EventCode::Destroy:
            OnDestroyEvent(m);
            return;
        case EventCode::Rpc: {
            const int32_t viewId = ParamOr<int32_t>(m, Param::ViewId, 0);
            // A call to a scene view may come before the scene is loaded: it waits for the next scene, once.
            if (!FindView(viewId) && IsSceneView(viewId) && !replayingForScene_ &&
                waitingForScene_.size() < kMaxWaitingForScene) {
                waitingForScene_.push_back(Incoming{m, channel});
                return;
            }
            // A call also gets here when the waiting list is full; without a view it is then
            // dropped with a warning.
            OnRpcEvent(m);
            return;
        }
        case EventCode::CustomEvent: {
            EventData e;
            e.Code = ParamOr<uint8_t>(m, Param::EventCode, 0);
            if (const Value* d = m.Find(Key(Param::Data))) e.CustomData = *d;
            e.Sender = ParamOr<int32_t>(m, Param::Sender, 0);
            e.SentServerTime = ParamOr<double>(m, Param::ServerTime, 0.0);
            Dispatch<IOnEventCallback>([&e](IOnEventCallback& c) { c.OnEvent(e); });
            return;
        }
        case EventCode::Stream:
            OnStreamEvent(m);
            return;
        case EventCode::TimeSync:
            OnTimeSync(m);
            return;
        case EventCode::NickNameChanged:
            if (PlayerData* p = FindPlayerMutable(ParamOr<int32_t>(m, Param::ActorNr, 0)))
                p->nickName = ParamOr<std::string>(m, Param::NickName, p->nickName);
            return;
    }
    Debug::LogWarning("Unknown event " + std::to_string(m.code) + " from the service");
}

// Replies are matched by operation and order, not by a request id. joinsAbandoned_, silentLeaves_
// and pendingWrites_ therefore remember which replies are still owed, and each such reply must use
// up its entry exactly once.
void NetworkClient::OnResponse(const Message& m) {
    const auto op = static_cast<OpCode>(ParamOr<uint8_t>(m, Param::OpCode, 0));
    const auto code = static_cast<ReturnCode>(ParamOr<int32_t>(m, Param::ReturnCode, 0));
    const std::string debug = ParamOr<std::string>(m, Param::DebugMessage, {});
    const bool ok = code == ReturnCode::Ok;
    switch (op) {
        case OpCode::Hello:
            // A refusal leaves state_ at Connecting, so the attempt ends by a close or by
            // connectTimeout, if one is set.
            if (!ok) return;
            state_ = ClientState::ConnectedToMaster;
            userId_ = ParamOr<std::string>(m, Param::UserId, userId_);
            // A first rough offset that ignores the travel time. Setting nextTimeSync_ to 0 makes
            // the pump send a sync on its next turn to refine it.
            timeOffset_ = ParamOr<double>(m, Param::ServerTime, 0.0) - LocalNow();
            nextTimeSync_ = 0.0;
            Dispatch<IConnectionCallbacks>([](IConnectionCallbacks& c) { c.OnConnectedToMaster(); });
            return;
        case OpCode::JoinLobby:
            if (!ok) return;
            inLobby_ = true;
            Dispatch<ILobbyCallbacks>([](ILobbyCallbacks& c) { c.OnJoinedLobby(); });
            return;
        case OpCode::LeaveLobby:
            Dispatch<ILobbyCallbacks>([](ILobbyCallbacks& c) { c.OnLeftLobby(); });
            return;
        case OpCode::CreateRoom:
        case OpCode::JoinRoom:
        case OpCode::JoinRandom:
            if (joinsAbandoned_ > 0 && state_ != ClientState::Joining) {
                // The answer to a join given up on: the service may have seated us, so leave again.
                --joinsAbandoned_;
                if (ok) {
                    // The game was told that this join failed, so the reply to the clean-up leave
                    // must not call OnLeftRoom. The count makes the LeaveRoom case swallow it.
                    ++silentLeaves_;
                    Send(OpCode::LeaveRoom, Message());
                }
                return;
            }
            if (ok) {
                OnJoined(m, op);
                return;
            }
            state_ = ClientState::ConnectedToMaster;
            Debug::Log(
                std::string(op == OpCode::CreateRoom ? "Creating the room failed: " : "Joining failed: ") +
                ReturnCodeName(code) + (debug.empty() ? "" : " " + debug));
            Dispatch<IMatchmakingCallbacks>([&](IMatchmakingCallbacks& c) {
                if (op == OpCode::CreateRoom)
                    c.OnCreateRoomFailed(code, debug);
                else if (op == OpCode::JoinRoom)
                    c.OnJoinRoomFailed(code, debug);
                else
                    c.OnJoinRandomFailed(code, debug);
            });
            return;
        case OpCode::LeaveRoom:
            if (silentLeaves_ > 0) {
                --silentLeaves_;
                return;
            }
            if (state_ == ClientState::Leaving) state_ = ClientState::ConnectedToMaster;
            Dispatch<IMatchmakingCallbacks>([](IMatchmakingCallbacks& c) { c.OnLeftRoom(); });
            return;
        case OpCode::SetProperties: {
            // ClearRoom may have forgotten the write before its reply came; there is then nothing
            // to settle.
            if (pendingWrites_.empty()) return;
            PendingWrite w = std::move(pendingWrites_.front());
            pendingWrites_.pop_front();
            // The pending counters stay as they are on success: the PropertiesChanged echo lowers
            // them.
            if (ok) return;
            if (!w.compareAndSet) {
                // The echo will never come; the local copy keeps the refused value until the next change.
                auto& pending = w.actor == 0 ? pendingRoomWrites_ : pendingPlayerWrites_;
                // Takes back what AddPending counted. Otherwise these keys would go on ignoring
                // other clients' values for the rest of the stay in the room.
                for (const auto& [k, v] : w.properties)
                    if (--pending[k] <= 0) pending.erase(k);
                Debug::LogWarning(std::string("Property write refused: ") + ReturnCodeName(code) + " " +
                                  debug);
            } else if (code != ReturnCode::CompareFailed) {
                // CompareFailed is the ordinary result of losing a compare-and-set race, so it
                // gets no warning.
                Debug::LogWarning(std::string("Property write refused: ") + ReturnCodeName(code) + " " +
                                  debug);
            }
            return;
        }
        default:
            if (!ok)
                Debug::LogWarning(std::string("Operation refused: ") + ReturnCodeName(code) + " " + debug);
            return;
    }
}

// Builds the room afresh from the reply. localActor_ and state_ are set before the callbacks, so
// these can already instantiate objects or write properties. View numbers start at 1 again because
// ids are built on the new actor number. A creator gets OnCreatedRoom first and then OnJoinedRoom.
void NetworkClient::OnJoined(const Message& m, OpCode op) {
    room_ = RoomState{};
    room_.name = ParamOr<std::string>(m, Param::RoomName, {});
    room_.maxPlayers = ParamOr<int32_t>(m, Param::MaxPlayers, 0);
    room_.open = ParamOr<bool>(m, Param::IsOpen, true);
    room_.visible = ParamOr<bool>(m, Param::IsVisible, true);
    room_.cleanupCache = ParamOr<bool>(m, Param::CleanupCache, true);
    room_.master = ParamOr<int32_t>(m, Param::MasterClient, 0);
    room_.properties = ParamOr<ValueTable>(m, Param::Properties, {});
    if (const auto* actors = m.Get<ValueArray>(Key(Param::Actors)))
        for (const auto& a : *actors)
            room_.players.push_back(ToPlayer(a));
    localActor_ = ParamOr<int32_t>(m, Param::ActorNr, 0);
    state_ = ClientState::Joined;
    inLobby_ = false;
    nextViewNumber_ = 1;
    Debug::Log("Joined room " + room_.name + " as actor " + std::to_string(localActor_));
    Dispatch<IMatchmakingCallbacks>([op](IMatchmakingCallbacks& c) {
        if (op == OpCode::CreateRoom) c.OnCreatedRoom();
        c.OnJoinedRoom();
    });
}

// Keeps roomList_ current by room name: a full list replaces it, an update adds, overwrites or
// removes. Listeners get the entries of this message, removed rooms included, and not the whole
// list. With A and B known, an update that removes B and adds C leaves A and C, and reports B and
// C.
void NetworkClient::OnRoomList(const Message& m, bool full) {
    const auto* rooms = m.Get<ValueArray>(Key(Param::Rooms));
    if (!rooms) return;
    std::vector<RoomInfo> changed;
    if (full) roomList_.clear();
    for (const auto& entry : *rooms) {
        const ValueTable* t = entry.As<ValueTable>();
        if (!t) continue;
        RoomInfo info = ToRoomInfo(*t);
        auto it = std::find_if(roomList_.begin(), roomList_.end(),
                               [&](const RoomInfo& r) { return r.Name == info.Name; });
        if (info.RemovedFromList) {
            if (it != roomList_.end()) roomList_.erase(it);
        } else if (it != roomList_.end()) {
            *it = info;
        } else {
            roomList_.push_back(info);
        }
        changed.push_back(std::move(info));
    }
    Dispatch<ILobbyCallbacks>([&changed](ILobbyCallbacks& c) { c.OnRoomListUpdate(changed); });
}

// Only the first entry of Actors is read. Actor 0 and players already listed are ignored, so a
// repeated event neither adds a second entry nor calls OnPlayerEnteredRoom again.
void NetworkClient::OnPlayerJoined(const Message& m) {
    if (!InRoom()) return;
    const auto* actors = m.Get<ValueArray>(Key(Param::Actors));
    if (!actors || actors->empty()) return;
    PlayerData p = ToPlayer(actors->front());
    if (p.actor == 0 || FindPlayerData(p.actor)) return;
    room_.players.push_back(p);
    const Player player(p.actor);
    Dispatch<IInRoomCallbacks>([player](IInRoomCallbacks& c) { c.OnPlayerEnteredRoom(player); });
}

void NetworkClient::OnPlayerLeft(const Message& m) {
    if (!InRoom()) return;
    const int32_t actor = ParamOr<int32_t>(m, Param::ActorNr, 0);
    if (!FindPlayerData(actor)) return;
    // The player's data stays readable during the callback.
    const Player player(actor);
    Dispatch<IInRoomCallbacks>([player](IInRoomCallbacks& c) { c.OnPlayerLeftRoom(player); });
    // Searched again by actor number, since a callback may have changed the list, for example by
    // leaving the room.
    room_.players.erase(std::remove_if(room_.players.begin(), room_.players.end(),
                                       [&](const PlayerData& p) { return p.actor == actor; }),
                        room_.players.end());
}

// The echo of an own plain write only lowers its count, as the value is already in place. An own
// compare-and-set is applied here for the first time. Changes by others are applied except to keys
// with an own write in flight: with a local red pending for color, a foreign blue is skipped, then
// the echo of red clears the count and red stays.
void NetworkClient::OnPropertiesChanged(const Message& m) {
    if (!InRoom()) return;
    const int32_t actor = ParamOr<int32_t>(m, Param::ActorNr, 0);
    const int32_t sender = ParamOr<int32_t>(m, Param::Sender, 0);
    const bool compareAndSet = ParamOr<bool>(m, Param::Expected, false);
    const ValueTable props = ParamOr<ValueTable>(m, Param::Properties, {});
    auto& pending = actor == 0 ? pendingRoomWrites_ : pendingPlayerWrites_;
    if (sender == localActor_ && !compareAndSet) {
        // Our own write, applied when it was made.
        for (const auto& [k, v] : props)
            if (--pending[k] <= 0) pending.erase(k);
    } else if (actor == 0) {
        ApplyProperties(room_.properties, props, &pending);
    } else if (PlayerData* p = FindPlayerMutable(actor)) {
        ApplyProperties(p->properties, props, actor == localActor_ ? &pending : nullptr);
    }
    // The callbacks below run for own writes too, when the echo arrives and not when the write is
    // made.
    if (actor == 0) {
        if (const bool* v = m.Get<bool>(Key(Param::IsOpen))) room_.open = *v;
        if (const bool* v = m.Get<bool>(Key(Param::IsVisible))) room_.visible = *v;
        if (const int32_t* v = m.Get<int32_t>(Key(Param::MaxPlayers))) room_.maxPlayers = *v;
        // A change of only the open, visible or player limit settings carries no properties and
        // gives no callback.
        if (props.empty()) return;
        Dispatch<IInRoomCallbacks>([&props](IInRoomCallbacks& c) { c.OnRoomPropertiesUpdate(props); });
    } else {
        const Player target(actor);
        Dispatch<IInRoomCallbacks>([&](IInRoomCallbacks& c) { c.OnPlayerPropertiesUpdate(target, props); });
    }
}

// Receiving side of InstantiateAs. next counts every view, even past the end of ids, so a mismatch
// shows in either direction: three views with ids 5001 and 5002 leave the last view with id 0 and
// next at 3, and the object is destroyed. NetView::Awake does not register id 0, so the extra view
// never enters views_.
void NetworkClient::OnInstantiateEvent(const Message& m) {
    if (!InRoom()) return;
    const std::string templ = ParamOr<std::string>(m, Param::Template, {});
    const auto ids = ParamOr<std::vector<int32_t>>(m, Param::ViewIds, {});
    const int32_t sender = ParamOr<int32_t>(m, Param::Sender, 0);
    const ValueArray data = ParamOr<ValueArray>(m, Param::Data, {});
    const double sentAt = ParamOr<double>(m, Param::ServerTime, 0.0);
    const int32_t creator = ParamOr<bool>(m, Param::RoomObject, false) ? 0 : sender;
    if (ids.empty()) return;
    size_t next = 0;
    InstantiateOptions o;
    o.setPose = true;
    o.position = ParamOr<Vector3>(m, Param::Position, Vector3());
    o.rotation = ParamOr<Quaternion>(m, Param::Rotation, Quaternion::identity);
    o.beforeAwake = [&](GameObject& root) {
        std::vector<NetView*> views;
        root.GetComponentsInChildren(views, true);
        for (NetView* v : views) {
            v->Setup(next < ids.size() ? ids[next] : 0, creator, data, sentAt, templ);
            ++next;
        }
    };
    GameObject* go = kora::Instantiate(templ, o);
    if (!go) return;  // logged by the engine
    if (next != ids.size()) {
        Debug::LogError("Template " + templ + " has " + std::to_string(next) +
                        " views but the network sent " + std::to_string(ids.size()) + " view ids");
        kora::Destroy(go);
        return;
    }
    instantiated_[ids.front()] = Ref<GameObject>(go);
}

// Finds only objects created over the network, by the first view id each was stored under; an
// unknown id is ignored.
void NetworkClient::OnDestroyEvent(const Message& m) {
    const int32_t viewId = ParamOr<int32_t>(m, Param::ViewId, 0);
    auto it = instantiated_.find(viewId);
    if (it == instantiated_.end()) return;
    if (GameObject* go = it->second.get()) kora::Destroy(go);
    instantiated_.erase(it);
}

void NetworkClient::OnRpcEvent(const Message& m) {
    const int32_t viewId = ParamOr<int32_t>(m, Param::ViewId, 0);
    const std::string method = ParamOr<std::string>(m, Param::Method, {});
    NetView* view = FindView(viewId);
    if (!view) {
        Debug::LogWarning("RPC " + method + " to missing view " + std::to_string(viewId) + " dropped");
        return;
    }
    const ValueArray args = ParamOr<ValueArray>(m, Param::Args, {});
    MessageInfo info{Player(ParamOr<int32_t>(m, Param::Sender, 0)), viewId,
                     ParamOr<double>(m, Param::ServerTime, 0.0), ParamOr<bool>(m, Param::Cached, false)};
    DeliverRpc(*view, method, args, info);
}

// Data for a view owned here is ignored, so a late message cannot overwrite the state after
// ownership has moved to this client.
void NetworkClient::OnStreamEvent(const Message& m) {
    NetView* view = FindView(ParamOr<int32_t>(m, Param::ViewId, 0));
    if (!view || view->IsMine()) return;
    const ValueArray* data = m.Get<ValueArray>(Key(Param::Data));
    if (!data) return;
    MessageInfo info{Player(ParamOr<int32_t>(m, Param::Sender, 0)), view->viewId,
                     ParamOr<double>(m, Param::ServerTime, 0.0)};
    // One stream with one read position serves all observed components, so each must read exactly
    // as many values as its counterpart wrote. If the first wrote three and reads two, the second
    // starts with the third value of the first.
    NetStream stream(data);
    for (const auto& c : view->gameObject().components())
        if (auto* observed = dynamic_cast<IObserved*>(c.get())) observed->OnSerializeView(stream, info);
}

void NetworkClient::SerializeViews() {
    const double now = LocalNow();
    if (now < nextSerialize_) return;
    // The lower of the two rates counts, but at least 1: a serializationRate of 10 and a sendRate
    // of 20 give a turn every 0.1 s. The lower bound also keeps the division from meeting 0.
    const int rate = std::max(1, std::min(settings_.serializationRate, settings_.sendRate));
    nextSerialize_ = now + 1.0 / rate;
    // Alone in the room there is nobody to read the data. The turn is used up all the same, as
    // nextSerialize_ is already set.
    if (room_.players.size() < 2) return;
    for (auto& [id, ref] : views_) {
        NetView* view = ref.get();
        if (!view || view->destroyRequested() || !view->isActiveAndEnabled() || !view->IsMine()) continue;
        NetStream stream;
        const MessageInfo info{LocalPlayer(), id, Time()};
        bool any = false;
        for (const auto& c : view->gameObject().components()) {
            if (auto* observed = dynamic_cast<IObserved*>(c.get())) {
                any = true;
                observed->OnSerializeView(stream, info);
            }
        }
        if (!any || stream.Count() == 0) continue;
        Message msg;
        msg.Set(Key(Param::ViewId), Value(id));
        msg.Set(Key(Param::Data), Value(std::move(stream.written())));
        // Unreliable delivery is enough for periodic state: after a lost message, the next turn
        // sends what the components write then.
        Send(OpCode::Stream, std::move(msg), Channel::Unreliable);
    }
}

}  // namespace kora::net
