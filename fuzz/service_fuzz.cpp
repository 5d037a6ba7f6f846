// libFuzzer target: a room service on the in-process loopback, driven by a handful of peers. The input is a
// script: each step picks a peer and sends it a structurally valid operation with hostile field values (ids
// of others, out-of-range numbers, NaN, deep or large tables, empty and enormous strings), a raw byte string,
// a reconnect, or a tick on virtual time. After every tick the service's state must still make sense, and at
// the end two fresh peers must still be able to play.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/net/codec.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/protocol.h"
#include "platform/net/service.h"

namespace {

using namespace kora::net;

// One more than the maxPeers of 5 set in Script, so that scripts can also run into the peer limit.
constexpr size_t kSlots = 6;

// Aborting makes libFuzzer treat the input as a crash and keep it; the text on stderr tells which
// rule was broken.
void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "service invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}

// One scripted peer: its transport and what it learnt from the service's answers.
struct Client {
    std::unique_ptr<ClientTransport> transport;
    // Set only when Poll sees a Disconnected event, and cleared only when Reconnect replaces the
    // whole Client.
    bool closed = false;
    // 0 while in no room. It follows successful answers only, so it lags behind a request until
    // the next poll.
    int32_t actor = 0;
    std::string room;
    // Entries are not removed when an object is destroyed or the room is left, so View can also
    // pick ids that have gone stale.
    std::vector<int32_t> views;  // ids of objects the service accepted from anyone, as seen here

    // A closed peer's messages are dropped silently, so a script may keep choosing that peer
    // without harm.
    void Send(const Message& m, Channel channel) {
        if (!closed) transport->Send(channel, EncodeMessage(m));
    }
    // Drains the transport and updates the peer's picture of the world from it. Names of joined
    // rooms go into the set shared by all peers, which Check uses to look the rooms up in the
    // service.
    void Poll(std::set<std::string>& rooms) {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (auto& ev : events) {
            if (ev.type == TransportEvent::Type::Disconnected) closed = true;
            if (ev.type != TransportEvent::Type::Received) continue;
            auto d = DecodeMessage(ev.bytes);
            // Whatever the peers sent, the service's own output must decode. The detail gives the
            // second byte as the code, or 0 when there are fewer than two bytes.
            if (!d.ok())
                Fail("service sent an undecodable message",
                     d.error + " " + std::to_string(ev.bytes.size()) + " bytes, code " +
                         std::to_string(ev.bytes.size() > 1 ? ev.bytes[1] : 0));
            const Message& m = d.value;
            // Instantiate events reach a peer for other actors' objects too, which gives the
            // script valid ids it does not own.
            if (m.code == Code(EventCode::Instantiate)) {
                if (const auto* ids = m.Get<std::vector<int32_t>>(Key(Param::ViewIds)))
                    views.insert(views.end(), ids->begin(), ids->end());
            }
            if (m.code != Code(EventCode::Response)) continue;
            const auto* op = m.Get<uint8_t>(Key(Param::OpCode));
            const auto* rc = m.Get<int32_t>(Key(Param::ReturnCode));
            if (!op || !rc) Fail("response without op or return code");
            // A refusal is a normal answer to a hostile request and changes nothing here.
            if (*rc != 0) continue;
            if (*op == Code(OpCode::CreateRoom) || *op == Code(OpCode::JoinRoom) ||
                *op == Code(OpCode::JoinRandom)) {
                const auto* nr = m.Get<int32_t>(Key(Param::ActorNr));
                const auto* name = m.Get<std::string>(Key(Param::RoomName));
                if (!nr || !name) Fail("join response without actor or room");
                // All three ways into a room end here. The name comes from the answer, not the
                // request, because a create may omit it and a random join has none.
                actor = *nr;
                room = *name;
                rooms.insert(room);
            } else if (*op == Code(OpCode::LeaveRoom)) {
                actor = 0;
                room.clear();
            }
        }
    }
};

// Turns the fuzz input into a run against one service. Step queues messages or moves time, Tick
// lets the service work and checks it, and StillPlays closes the run. Time exists only as now_, so
// the same input replays the same way.
class Script {
  public:
    explicit Script(FuzzedDataProvider& in) : in_(in) {
        // Limits are kept small so that a script of at most 400 steps can reach them.
        options_.maxPeers = 5;
        options_.maxRooms = 4;
        options_.maxCachedEvents = 32;
        options_.maxPropertyKeys = 12;
        options_.maxViewsPerObject = 4;
        options_.maxPlayersLimit = in_.ConsumeIntegralInRange<int32_t>(2, 8);
        options_.reliableBurst = in_.ConsumeIntegralInRange<int>(20, 400);
        options_.reliableRate = 100;
        options_.streamBurst = 50;
        options_.streamRate = 100;
        // Matches the id that greeting peers send in Reconnect. Otherwise the option keeps its
        // default.
        if (in_.ConsumeBool()) options_.appId = "app";
        // Network and service read the same now_ through this pointer, so a Script must stay where
        // it was constructed.
        network_ = std::make_unique<LoopbackNetwork>([this] { return now_; });
        server_ = network_->CreateServer();
        service_ = std::make_unique<Service>(*server_, options_, [this] { return now_; });
        // Needs the network, so it comes last. With no input left each draw gives its lowest
        // value, and then no peer greets.
        for (auto& c : clients_)
            Reconnect(c);
    }

    void Run() {
        int steps = 0;
        // The step cap bounds the time one input can take, however long it is.
        while (in_.remaining_bytes() > 0 && steps++ < 400)
            Step();
        // Messages queued since the last scripted tick are handled and checked here, before
        // StillPlays disconnects everyone.
        Tick(0.01);
        Tick(0.01);
        StillPlays();
    }

  private:
    // Most peers greet at once, so that scripts reach rooms quickly.
    void Reconnect(Client& c) { Reconnect(c, in_.ConsumeIntegralInRange(0, 3) != 0); }
    void Reconnect(Client& c, bool greet) {
        // Drops the old transport without calling Disconnect, along with the remembered actor,
        // room and views. The service has to cope with a peer that simply vanishes.
        c = Client{};
        c.transport = network_->CreateClient();
        c.transport->Connect();
        if (greet) {
            Message hello(Code(OpCode::Hello));
            hello.Set(Key(Param::AppId), Value("app"));
            hello.Set(Key(Param::AppVersion), Value("1"));
            c.Send(hello, Channel::Reliable);
        }
    }

    // Sends one operation or performs one action. Kinds 0 to 18 fill m and go on to the shared
    // tail, where it may be spoiled before sending; 19 to 21 act at once and return. Operations
    // with two case labels are drawn twice as often.
    void Step() {
        Client& c = clients_[in_.ConsumeIntegralInRange<size_t>(0, kSlots - 1)];
        const int kind = in_.ConsumeIntegralInRange(0, 21);
        Channel channel = Channel::Reliable;
        Message m;
        switch (kind) {
            case 0: {
                m.code = Code(OpCode::Hello);
                // Half of the hellos carry an app id, and half of those the expected one, so both
                // accepted and refused greetings occur.
                if (in_.ConsumeBool()) m.Set(Key(Param::AppId), Value(in_.ConsumeBool() ? "app" : Str()));
                m.Set(Key(Param::AppVersion), Value(in_.ConsumeBool() ? "1" : Str()));
                if (in_.ConsumeBool()) m.Set(Key(Param::NickName), Value(Str()));
                if (in_.ConsumeBool()) m.Set(Key(Param::UserId), Value(Str()));
                break;
            }
            case 1:
                m.code = Code(in_.ConsumeBool() ? OpCode::JoinLobby : OpCode::LeaveLobby);
                break;
            case 2: {
                m.code = Code(OpCode::CreateRoom);
                if (in_.ConsumeBool()) m.Set(Key(Param::RoomName), Value(RoomName()));
                if (in_.ConsumeBool()) m.Set(Key(Param::MaxPlayers), Value(Int()));
                if (in_.ConsumeBool()) m.Set(Key(Param::IsOpen), Value(in_.ConsumeBool()));
                if (in_.ConsumeBool()) m.Set(Key(Param::IsVisible), Value(in_.ConsumeBool()));
                if (in_.ConsumeBool()) m.Set(Key(Param::CleanupCache), Value(in_.ConsumeBool()));
                if (in_.ConsumeBool()) m.Set(Key(Param::PublishUserId), Value(in_.ConsumeBool()));
                if (in_.ConsumeBool()) m.Set(Key(Param::Properties), Table(2));
                if (in_.ConsumeBool()) {
                    ValueArray keys;
                    // Up to 16 keys, against a maxPropertyKeys of 12. About one entry in ten is an
                    // arbitrary value where a string belongs.
                    for (int i = in_.ConsumeIntegralInRange(0, 16); i > 0; --i)
                        keys.push_back(in_.ConsumeIntegralInRange(0, 9) ? Value(Key8()) : Any(1));
                    m.Set(Key(Param::LobbyProperties), Value(std::move(keys)));
                }
                if (in_.ConsumeBool()) m.Set(Key(Param::Secret), Value(Str()));
                break;
            }
            case 3:
                m.code = Code(OpCode::JoinRoom);
                m.Set(Key(Param::RoomName), Value(RoomName()));
                if (in_.ConsumeBool()) m.Set(Key(Param::Secret), Value(Str()));
                break;
            case 4:
                m.code = Code(OpCode::JoinRandom);
                if (in_.ConsumeBool()) m.Set(Key(Param::Properties), Table(2));
                if (in_.ConsumeBool()) m.Set(Key(Param::MaxPlayers), Value(Int()));
                break;
            case 5:
                m.code = Code(OpCode::LeaveRoom);
                break;
            case 6:
            case 7: {
                m.code = Code(OpCode::SetProperties);
                if (in_.ConsumeBool()) m.Set(Key(Param::ActorNr), Value(Actor(c)));
                // Left out about one time in four, so that requests without a property table are
                // tried as well.
                if (in_.ConsumeIntegralInRange(0, 3)) m.Set(Key(Param::Properties), Table(3));
                if (in_.ConsumeBool()) m.Set(Key(Param::Expected), Table(2));
                if (in_.ConsumeBool()) m.Set(Key(Param::IsOpen), Value(in_.ConsumeBool()));
                if (in_.ConsumeBool()) m.Set(Key(Param::IsVisible), Value(in_.ConsumeBool()));
                if (in_.ConsumeBool()) m.Set(Key(Param::MaxPlayers), Value(Int()));
                break;
            }
            case 8:
                m.code = Code(OpCode::SetNickName);
                m.Set(Key(Param::NickName), Value(Str()));
                break;
            case 9: {
                m.code = Code(OpCode::Instantiate);
                m.Set(Key(Param::Template), Value(Str()));
                if (in_.ConsumeBool()) m.Set(Key(Param::Position), Value(kora::Vector3(F(), F(), F())));
                if (in_.ConsumeBool())
                    m.Set(Key(Param::Rotation), Value(kora::Quaternion(F(), F(), F(), F())));
                std::vector<int32_t> ids;
                // From 0 to 6 ids, which covers an empty list and more than the 4 views allowed
                // per object. View may also repeat an id.
                for (int i = in_.ConsumeIntegralInRange(0, 6); i > 0; --i)
                    ids.push_back(View(c));
                m.Set(Key(Param::ViewIds), Value(std::move(ids)));
                if (in_.ConsumeBool()) m.Set(Key(Param::Group), Value(Int()));
                if (in_.ConsumeBool()) m.Set(Key(Param::Data), Array(3));
                break;
            }
            case 10:
                m.code = Code(OpCode::Destroy);
                m.Set(Key(Param::ViewId), Value(View(c)));
                break;
            case 11:
            case 12: {
                m.code = Code(OpCode::Rpc);
                m.Set(Key(Param::ViewId), Value(View(c)));
                // Mostly one short fixed name, so that the other fields get tested instead of the
                // call failing on its method.
                m.Set(Key(Param::Method), Value(in_.ConsumeIntegralInRange(0, 7) ? "M" : Str()));
                if (in_.ConsumeBool())
                    m.Set(Key(Param::Target), Value(in_.ConsumeIntegralInRange<uint8_t>(0, 6)));
                if (in_.ConsumeBool()) m.Set(Key(Param::ActorNr), Value(Actor(c)));
                if (in_.ConsumeBool()) m.Set(Key(Param::Args), Array(3));
                break;
            }
            case 13:
            case 14: {
                m.code = Code(OpCode::RaiseEvent);
                m.Set(Key(Param::EventCode), Value(in_.ConsumeIntegralInRange<uint8_t>(0, 201)));
                if (in_.ConsumeBool()) m.Set(Key(Param::Data), Any(3));
                if (in_.ConsumeBool())
                    m.Set(Key(Param::Receivers), Value(in_.ConsumeIntegralInRange<uint8_t>(0, 3)));
                if (in_.ConsumeBool()) {
                    // Targets may be absent, repeated or out of range, and the list may be empty.
                    std::vector<int32_t> to;
                    for (int i = in_.ConsumeIntegralInRange(0, 8); i > 0; --i)
                        to.push_back(Actor(c));
                    m.Set(Key(Param::TargetActors), Value(std::move(to)));
                }
                if (in_.ConsumeBool())
                    m.Set(Key(Param::Cache), Value(in_.ConsumeIntegralInRange<uint8_t>(0, 2)));
                break;
            }
            case 15:
            case 16:
                m.code = Code(OpCode::Stream);
                m.Set(Key(Param::ViewId), Value(View(c)));
                m.Set(Key(Param::Data), Array(2));
                // Streams normally go unreliably; about one in eight takes the reliable channel
                // instead.
                channel = in_.ConsumeIntegralInRange(0, 7) ? Channel::Unreliable : Channel::Reliable;
                break;
            case 17:
                m.code = Code(OpCode::SetMasterClient);
                m.Set(Key(Param::ActorNr), Value(Actor(c)));
                break;
            case 18: {
                m.code = Code(OpCode::TimeSync);
                // NaN and infinity are here because they pass through ordinary arithmetic and
                // comparisons without being caught.
                const double t[] = {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300};
                m.Set(Key(Param::ClientTime), Value(t[in_.ConsumeIntegralInRange(0, 4)]));
                break;
            }
            case 19: {
                // Bypasses EncodeMessage, so the service's decoder meets arbitrary bytes,
                // including none at all. It also bypasses Client::Send, hence the separate check
                // of closed.
                const auto bytes = in_.ConsumeBytes<uint8_t>(in_.ConsumeIntegralInRange(0, 96));
                if (!c.closed)
                    c.transport->Send(in_.ConsumeBool() ? Channel::Reliable : Channel::Unreliable, bytes);
                return;
            }
            case 20:
                // Two ways to go: an announced disconnect, or a replacement that drops the old
                // transport. The first does not set closed here; that waits for the event in Poll.
                if (in_.ConsumeBool())
                    c.transport->Disconnect(DisconnectCause::DisconnectByClientLogic);
                else
                    Reconnect(c);
                return;
            case 21: {
                // From no time at all up to the 11 seconds StillPlays uses to let peers go and
                // buckets refill.
                const double dt[] = {0.0, 0.001, 0.02, 0.5, 11.0};
                Tick(dt[in_.ConsumeIntegralInRange(0, 4)]);
                return;
            }
        }
        // Now and then a parameter of the wrong type or an unknown one, or the wrong channel.
        if (in_.ConsumeIntegralInRange(0, 15) == 0) m.Set(in_.ConsumeIntegralInRange<uint8_t>(1, 40), Any(1));
        // Applies to operations of any kind, so ones that expect reliable delivery also arrive on
        // the other channel.
        if (in_.ConsumeIntegralInRange(0, 31) == 0) channel = Channel::Unreliable;
        c.Send(m, channel);
    }

    // Polling must come between the service's tick and Check: a room created in this tick enters
    // rooms_ only when its creator reads the answer, and Check would otherwise count one room too
    // few.
    void Tick(double dt) {
        now_ += dt;
        const ServiceStats before = service_->Stats();
        service_->Tick();
        for (auto& c : clients_)
            c.Poll(rooms_);
        Check(before);
    }

    // Compares the service's statistics with its rooms, and each room with itself. It reads the
    // service's state directly, so it finds damage that no peer would notice in its messages.
    void Check(const ServiceStats& before) {
        const ServiceStats s = service_->Stats();
        if (s.messagesReceived < before.messagesReceived || s.messagesRelayed < before.messagesRelayed ||
            s.peersDropped < before.peersDropped)
            Fail("a counter went backwards");
        if (s.peers > options_.maxPeers) Fail("more peers than allowed");
        // Every room has an actor and every peer is in one room at most.
        if (s.rooms > s.peers) Fail("more rooms than peers");
        if (s.rooms > options_.maxRooms) Fail("more rooms than allowed");
        // Shared by all rooms, so a peer sitting in two different rooms is caught as well as one
        // listed twice in the same room.
        std::set<PeerId> seated;
        size_t found = 0;
        for (const auto& name : rooms_) {
            const Room* r = service_->FindRoom(name);
            // Names stay in rooms_ after their room has closed, so a failed lookup is expected.
            if (!r) continue;
            ++found;
            if (r->name != name) Fail("room under another name", name);
            if (r->actors.empty()) Fail("empty room survived a tick", name);
            if (static_cast<int32_t>(r->actors.size()) > options_.maxPlayersLimit)
                Fail("more players than the limit", name);
            // Catches a master who left without the role passing to somebody still in the room.
            if (!r->FindActor(r->master)) Fail("master is not an actor", name);
            std::set<int32_t> numbers;
            for (const auto& a : r->actors) {
                // nextActor is an exclusive bound: when it is 4, only the numbers 1 to 3 can have
                // been given out.
                if (a.number <= 0 || a.number >= r->nextActor) Fail("actor number out of range", name);
                if (!numbers.insert(a.number).second) Fail("actor number twice", name);
                if (!seated.insert(a.peer).second) Fail("peer seated twice", name);
                if (a.properties.size() > options_.maxPropertyKeys) Fail("actor table too big", name);
            }
            if (r->properties.size() > options_.maxPropertyKeys) Fail("room table too big", name);
            if (r->cache.size() > options_.maxCachedEvents) Fail("cache too big", name);
            // 0 is accepted here, while negative values and values above the service's limit are
            // not.
            if (r->maxPlayers < 0 || r->maxPlayers > options_.maxPlayersLimit) Fail("max players", name);
            size_t instantiated = 0;
            for (const auto& e : r->cache) {
                if (!e.instantiation) continue;
                if (e.views.empty() || e.views.size() > options_.maxViewsPerObject)
                    Fail("object views", name);
                instantiated += e.views.size();
                for (int32_t v : e.views) {
                    // Each view of a cached object must be registered to the actor who created
                    // that object.
                    auto it = r->viewCreator.find(v);
                    if (it == r->viewCreator.end() || it->second != e.actor) Fail("view not owned", name);
                }
            }
            // Cached objects with 2 and 3 views need exactly 5 entries in viewCreator. An entry
            // left behind after its object is gone makes the map larger and fails here.
            if (instantiated != r->viewCreator.size()) Fail("live views and cached objects differ", name);
        }
        // A room that no peer was told about, or that lingers unseen, makes the service's count
        // exceed the rooms found.
        if (found != s.rooms) Fail("room count differs from the rooms found");
    }

    // Two newcomers open their own room and an event gets across: the service is not wedged.
    void StillPlays() {
        // The old peers have to leave first, as they could otherwise fill the peer and room limits
        // and keep the newcomers out.
        for (auto& c : clients_)
            if (!c.closed) c.transport->Disconnect(DisconnectCause::DisconnectByClientLogic);
        // The largest reliable burst, 400 at 100 per second, takes 4 seconds to refill, so 11 is
        // ample.
        Tick(11.0);  // lets the old peers go and refills every bucket
        Client a, b;
        Reconnect(a, true);
        Reconnect(b, true);
        // a and b are not in clients_, so the member Tick would not poll them. This one does, and
        // leaves out Check.
        auto tick = [&] {
            now_ += 0.01;
            service_->Tick();
            a.Poll(rooms_);
            b.Poll(rooms_);
        };
        // Each stage gets its own tick, because the next depends on it: the greeting before the
        // create, the room before the join, and a's actor number before its view id.
        tick();
        Message create(Code(OpCode::CreateRoom));
        create.Set(Key(Param::RoomName), Value("final"));
        a.Send(create, Channel::Reliable);
        tick();
        Message join(Code(OpCode::JoinRoom));
        join.Set(Key(Param::RoomName), Value("final"));
        b.Send(join, Channel::Reliable);
        tick();
        if (a.actor == 0 || b.actor == 0 || a.closed || b.closed) Fail("fresh peers could not meet");
        Message inst(Code(OpCode::Instantiate));
        inst.Set(Key(Param::Template), Value("T"));
        // Uses the first id after the start of a's own range, which is where an actor's valid ids
        // lie.
        inst.Set(Key(Param::ViewIds), Value(std::vector<int32_t>{a.actor * kViewsPerActor + 1}));
        a.Send(inst, Channel::Reliable);
        tick();
        // b learns of the object only through the Instantiate event, so an empty list means that
        // nothing was relayed.
        if (b.views.empty()) Fail("fresh peers could not play");
    }

    // Hostile value pools: mostly plausible, sometimes extreme.
    int32_t Int() {
        // The pool holds edges where sign, byte size or overflow matter; the other half of the
        // draws covers the full range.
        const int32_t pool[] = {
            0, 1, 2, -1, 255, 256, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
        return in_.ConsumeBool() ? pool[in_.ConsumeIntegralInRange(0, 7)] : in_.ConsumeIntegral<int32_t>();
    }
    // One in five is the sender itself, or 0 if it is in no room. One in five is a small number
    // that may belong to a room mate, up to 8, the highest player limit. The rest are mostly
    // nonsense.
    int32_t Actor(const Client& self) {
        switch (in_.ConsumeIntegralInRange(0, 4)) {
            case 0:
                return self.actor;
            case 1:
                return in_.ConsumeIntegralInRange(1, 8);
            default:
                return Int();
        }
    }
    int32_t View(const Client& self) {
        switch (in_.ConsumeIntegralInRange(0, 5)) {
            case 0:  // in the sender's range
                // For a sender in no room the actor is 0, so this gives 0 to 4 and overlaps the
                // scene views.
                return self.actor * kViewsPerActor + in_.ConsumeIntegralInRange(0, 4);
            case 1:  // another actor's range
                return in_.ConsumeIntegralInRange(0, 8) * kViewsPerActor + in_.ConsumeIntegralInRange(0, 3);
            case 2:  // one the service accepted
                if (!self.views.empty())
                    return self.views[in_.ConsumeIntegralInRange<size_t>(0, self.views.size() - 1)];
                // Needed because an empty list would make size() - 1 wrap around and yield an
                // invalid index.
                return 1;
            case 3:  // scene view
                return in_.ConsumeIntegralInRange(1, 3);
            default:
                return Int();
        }
    }
    float F() {
        // ConsumeFloatingPoint returns finite numbers only, so NaN and infinity have to come from
        // this pool.
        const float pool[] = {0.0f,
                              -0.0f,
                              1.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::max()};
        return in_.ConsumeBool() ? pool[in_.ConsumeIntegralInRange(0, 5)] : in_.ConsumeFloatingPoint<float>();
    }
    std::string Str() {
        switch (in_.ConsumeIntegralInRange(0, 7)) {
            case 0:
                return {};
            case 1:  // just within and just over the string limit
                // Lengths of one below, exactly at and one above the limit test both sides of the
                // comparison.
                return std::string(options_.limits.maxStringBytes + in_.ConsumeIntegralInRange(-1, 1), 's');
            default:
                return in_.ConsumeRandomLengthString(24);
        }
    }
    std::string Key8() {
        // With few distinct keys, separate tables often share some, so updates hit properties that
        // already exist.
        const char* keys[] = {"a", "b", "c", "", "score", "team"};
        return in_.ConsumeIntegralInRange(0, 3) ? keys[in_.ConsumeIntegralInRange(0, 5)]
                                                : in_.ConsumeRandomLengthString(8);
    }
    std::string RoomName() {
        // A short list makes creates collide and joins find rooms that other peers have opened.
        const char* names[] = {"r", "s", "", "room-1", "room-2"};
        if (in_.ConsumeIntegralInRange(0, 3)) return names[in_.ConsumeIntegralInRange(0, 4)];
        return Str();
    }
    Value Table(int depth) {
        ValueTable t;
        // Usually up to 4 entries, sometimes up to 40, to pass the limit of 12 keys. Repeated keys
        // overwrite each other, so the table can end up smaller than n.
        const int n = in_.ConsumeIntegralInRange(0, 3) ? in_.ConsumeIntegralInRange(0, 4)
                                                       : in_.ConsumeIntegralInRange(0, 40);
        for (int i = 0; i < n; ++i)
            t[Key8()] = in_.ConsumeIntegralInRange(0, 3) ? Any(depth - 1) : Value();
        return Value(std::move(t));
    }
    Value Array(int depth) {
        ValueArray a;
        for (int i = in_.ConsumeIntegralInRange(0, 5); i > 0; --i)
            a.push_back(Any(depth - 1));
        return Value(std::move(a));
    }
    // Draws a value of any type. Table and Array pass depth - 1 down, and at 0 both container
    // branches give an empty Value, which ends the recursion. With depth 1 a table can hold
    // scalars but no further table.
    Value Any(int depth) {
        switch (in_.ConsumeIntegralInRange(0, 14)) {
            case 0:
                return Value();
            case 1:
                return Value(in_.ConsumeBool());
            case 2:
                return Value(in_.ConsumeIntegral<uint8_t>());
            case 3:
                return Value(Int());
            case 4:
                return Value(F());
            case 5:
                return Value(in_.ConsumeBool() ? std::nan("") : in_.ConsumeFloatingPoint<double>());
            case 6:
                return Value(Str());
            case 7:
                return Value(kora::Vector3(F(), F(), F()));
            case 8:
                return Value(kora::Quaternion(F(), F(), F(), F()));
            case 9:
                // One number repeated up to 5000 times, so a few bytes of input make a large
                // message.
                return Value(std::vector<int32_t>(in_.ConsumeIntegralInRange<size_t>(0, 5000), Int()));
            case 10:
                return Value(std::vector<float>(in_.ConsumeIntegralInRange<size_t>(0, 64), F()));
            case 11:
            case 12:
                return depth > 0 ? Table(depth) : Value();
            case 13: {  // nesting near and past the depth limit
                // Ignores depth on purpose: ten rounds give ten arrays around a single 1, more
                // than the recursion would build.
                Value v(int32_t{1});
                for (int i = in_.ConsumeIntegralInRange(0, 10); i > 0; --i)
                    v = Value(ValueArray{std::move(v)});
                return v;
            }
            default:
                return depth > 0 ? Array(depth) : Value();
        }
    }

    // Only a reference, so the provider must outlive the script.
    FuzzedDataProvider& in_;
    double now_ = 0.0;
    ServiceOptions options_;
    // Members are destroyed in reverse order, so the clients go first, then the service, the
    // server transport it was built on, and the network last.
    std::unique_ptr<LoopbackNetwork> network_;
    std::unique_ptr<ServerTransport> server_;
    std::unique_ptr<Service> service_;
    Client clients_[kSlots];
    // Every room name a peer ever joined under. It only grows, and Check skips names that are no
    // longer in use.
    std::set<std::string> rooms_;
};

}  // namespace

// Everything is built anew for each input, so no peer, room or clock value carries over and a
// failure can be replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Script script(in);
    script.Run();
    return 0;
}
