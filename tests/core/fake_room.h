/*
 * Keeps the true room table in the service and a separate copy in each connection, so tests can
 * see what a client believes before and after news arrives. A write goes from the connection into
 * the service's queue. Pump settles it against the service's table and hands the change to every
 * client. Each delivery makes the client's runtime current, updates its copy and then raises the
 * callbacks. Joining is not queued and takes effect at once.
 */
#pragma once
// An in-memory room service for tests: one authoritative room, several client connections (one per runtime),
// ordered delivery and compare-and-set checked on the service side. Requests queue until Pump(), so tests
// decide what happens "at the same moment".

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/room_connection.h"
#include "platform/engine/runtime.h"

namespace kora::test {

class FakeRoomService;

// Holds plain references to the service and the runtime, so both must outlive it. The state is
// public, which lets a test set it directly, for example to drop the connection.
class FakeConnection : public RoomConnection {
  public:
    FakeConnection(FakeRoomService& service, Runtime& runtime) : service_(service), runtime_(runtime) {}

    bool connected = true;
    bool joined = false;
    std::string nick;
    int32_t actor = 0;
    std::vector<RoomPlayer> players;  // room order
    // May lag behind the service's table until a queued change is delivered.
    net::ValueTable room;

    bool isConnected() const override { return connected; }
    bool inRoom() const override { return connected && joined; }
    std::string NickName() const override { return nick; }
    // Null outside a room, so callers have to check it.
    const RoomPlayer* LocalPlayer() const override { return inRoom() ? Find(actor) : nullptr; }
    // The pointers lead into the players list and become invalid when someone enters or leaves, so
    // they should not be kept.
    void Players(std::vector<const RoomPlayer*>& out) const override {
        out.clear();
        if (!inRoom()) return;
        for (const RoomPlayer& p : players)
            out.push_back(&p);
    }
    const net::ValueTable& RoomProperties() const override { return room; }
    void SetLocalPlayerProperties(const net::ValueTable& props) override;
    void SetRoomProperties(const net::ValueTable& props, const net::ValueTable& expected,
                           WriteDone done) override;

    const RoomPlayer* Find(int32_t number) const {
        for (const RoomPlayer& p : players)
            if (p.actorNumber == number) return &p;
        return nullptr;
    }
    RoomPlayer* Find(int32_t number) { return const_cast<RoomPlayer*>(std::as_const(*this).Find(number)); }

    // Service side: apply a change to the local copy and raise the callback, with this runtime current.
    void DeliverPlayerProperties(int32_t number, const net::ValueTable& changed) {
        Runtime::Scope scope(runtime_);
        RoomPlayer* p = Find(number);
        // A change may be delivered after its player has left this copy; it is then dropped
        // without a callback.
        if (p == nullptr) return;
        // Changed keys are merged into the table and the others stay. This comes before the
        // callbacks, so a listener that reads the connection finds the new values.
        for (const auto& [k, v] : changed)
            p->customProperties[k] = v;
        ForEachCallbacks([&](RoomCallbacks& c) { c.OnPlayerPropertiesUpdate(*p, changed); });
    }
    void DeliverRoomProperties(const net::ValueTable& changed) {
        Runtime::Scope scope(runtime_);
        for (const auto& [k, v] : changed)
            room[k] = v;
        ForEachCallbacks([&](RoomCallbacks& c) { c.OnRoomPropertiesUpdate(changed); });
    }
    void DeliverEntered(const RoomPlayer& p) {
        Runtime::Scope scope(runtime_);
        players.push_back(p);
        // The same record goes to every client, so each one works out for itself whether the
        // player is its own.
        players.back().isLocal = p.actorNumber == actor;
        // A client is not told of its own arrival; it only gains its entry in the list.
        if (p.actorNumber != actor)
            ForEachCallbacks([&](RoomCallbacks& c) { c.OnPlayerEnteredRoom(players.back()); });
    }
    void DeliverLeft(int32_t number) {
        Runtime::Scope scope(runtime_);
        RoomPlayer* p = Find(number);
        if (p == nullptr) return;
        // The copy is needed because the erase invalidates p, while the callbacks still need the
        // player's data.
        const RoomPlayer gone = *p;
        std::erase_if(players, [&](const RoomPlayer& q) { return q.actorNumber == number; });
        ForEachCallbacks([&](RoomCallbacks& c) { c.OnPlayerLeftRoom(gone); });
    }
    void DeliverLeftRoom() {
        Runtime::Scope scope(runtime_);
        // The state is cleared before the callbacks, so listeners already see the client outside
        // the room.
        joined = false;
        players.clear();
        room.clear();
        ForEachCallbacks([&](RoomCallbacks& c) { c.OnLeftRoom(); });
    }

  private:
    FakeRoomService& service_;
    Runtime& runtime_;
};

class FakeRoomService {
  public:
    net::ValueTable room;
    // Plain pointers: the caller of Join owns the connection and has to keep it alive while the
    // service still delivers to it.
    std::vector<FakeConnection*> clients;
    size_t refusals = 0;

    std::shared_ptr<FakeConnection> Join(Runtime& runtime, std::string nick) {
        auto c = std::make_shared<FakeConnection>(*this, runtime);
        c->nick = std::move(nick);
        // Numbers start at 1 and are not reused, so a number names one joiner for the service's
        // lifetime.
        c->actor = nextActor_++;
        c->joined = true;
        c->room = room;
        // The newcomer first learns of those already there, in join order, and gets a callback for
        // each. Every player is taken from its own connection, whose copy has its latest
        // properties.
        for (FakeConnection* other : clients)
            for (const RoomPlayer& p : other->players)
                if (p.actorNumber == other->actor) c->DeliverEntered(p);
        RoomPlayer self{c->actor, c->nick, false, {}};
        // Added before the loop so that the newcomer receives itself too, as the last in its list:
        // the third to join sees 1, 2, 3.
        clients.push_back(c.get());
        for (FakeConnection* client : clients)
            client->DeliverEntered(self);
        return c;
    }

    // Nothing is applied or answered here; the request and its callback wait for Pump.
    void Queue(FakeConnection& from, bool roomTable, net::ValueTable props, net::ValueTable expected,
               RoomConnection::WriteDone done) {
        queue_.push_back(
            Request{&from, from.actor, roomTable, std::move(props), std::move(expected), std::move(done)});
    }

    // Handles queued requests in arrival order (also those queued while pumping) until none is left.
    void Pump() {
        while (!queue_.empty()) {
            // Taken off the queue before delivery, so a callback that queues more work or pumps
            // again cannot run this request twice.
            Request r = std::move(queue_.front());
            queue_.pop_front();
            // Player properties have no condition to check and cannot be refused.
            if (!r.roomTable) {
                for (FakeConnection* c : clients)
                    c->DeliverPlayerProperties(r.actor, r.props);
                continue;
            }
            bool ok = true;
            // All expectations are checked before anything is written, so a write applies whole or
            // not at all. Nil stands for a key that is absent. If two clients both expect nil for
            // a key and write it, the first succeeds; the second then finds a value, is refused
            // and raises refusals to 1.
            for (const auto& [k, v] : r.expected) {
                auto it = room.find(k);
                ok = ok && (it == room.end() ? v.IsNil() : it->second == v);
            }
            if (ok) {
                for (const auto& [k, v] : r.props)
                    room[k] = v;
                for (FakeConnection* c : clients)
                    c->DeliverRoomProperties(r.props);
            } else {
                ++refusals;
            }
            // Called after the change was delivered to everyone, so on success the writer's copy
            // is already up to date.
            if (r.done) r.done(ok);
        }
    }

  private:
    struct Request {
        FakeConnection* from;
        int32_t actor;
        bool roomTable;
        net::ValueTable props;
        net::ValueTable expected;
        RoomConnection::WriteDone done;
    };
    std::deque<Request> queue_;
    int32_t nextActor_ = 1;
};

inline void FakeConnection::SetLocalPlayerProperties(const net::ValueTable& props) {
    if (!inRoom()) return;
    // The writer's copy changes at once; everyone (the writer too) hears of it when the service relays it.
    RoomPlayer* self = Find(actor);
    // Merged key by key, so properties not named in the call keep their values.
    for (const auto& [k, v] : props)
        self->customProperties[k] = v;
    service_.Queue(*this, false, props, {}, nullptr);
}

inline void FakeConnection::SetRoomProperties(const net::ValueTable& props, const net::ValueTable& expected,
                                              WriteDone done) {
    if (!inRoom()) {
        // Outside a room the refusal comes at once, inside this call, and not from Pump.
        if (done) done(false);
        return;
    }
    // A plain write shows in the writer's copy immediately. A conditional one may still be
    // refused, so the writer keeps reading the old value until the service accepts it.
    if (expected.empty()) {
        for (const auto& [k, v] : props)
            room[k] = v;
    }
    service_.Queue(*this, true, props, expected, std::move(done));
}

}  // namespace kora::test
