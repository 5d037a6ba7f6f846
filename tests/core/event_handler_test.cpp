/*
 * Checks how events reach their listeners: order and payload, components that come and go, changes
 * and failures during a raise, and the relay from room callbacks. The events are reached by static
 * calls that act on the current runtime, which CoreTest provides for the length of a test. The
 * relay test has one runtime per player instead, so it subscribes and acts inside With for the
 * player concerned. Room changes are followed by steps, which give them time to arrive before the
 * result is read.
 */
#include <stdexcept>

#include "core/event_handler.h"
#include "core/network_callbacks.h"
#include "core_fixture.h"
#include "room_fixture.h"

namespace kora {
namespace {

using test::CoreTest;

// Listens to the round end while active, as game components do.
class RoundListener : public Component {
  public:
    int calls = 0;
    std::function<void()> during;
    // Must be paired with the removal in OnDisable: without it every reactivation would add a
    // listener and each event would be heard several times.
    void OnEnable() override {
        gx_EventHandler::OnRoundEnd().Add(this, [this] {
            ++calls;
            if (during) during();
        });
    }
    void OnDisable() override { gx_EventHandler::RemoveOwner(this); }
};

// Subscribes and never leaves: a destroyed one must still never be called.
struct CarelessCalls {
    // Kept as a service of the runtime, because the count is read after the component that raises
    // it is gone.
    int count = 0;
};
class CarelessListener : public Component {
  public:
    void Awake() override {
        // The callback reaches the count through its own component, so calling it after
        // destruction would touch a dead object. The owner passed to Add is what lets the event
        // drop it.
        gx_EventHandler::OnRoundEnd().Add(this, [this] { ++runtime().Service<CarelessCalls>().count; });
    }
};

TEST_F(CoreTest, RaisingWithoutListenersDoesNothing) {
    gx_EventHandler::OnRoundEndEvent();
    gx_EventHandler::KillEvent("a", "b", "c", "d", 1, 0);
    EXPECT_TRUE(gx_EventHandler::OnRoundEnd().empty());
}

TEST_F(CoreTest, ListenersAreCalledInOrderWithTheirPayload) {
    std::vector<std::string> got;
    gx_EventHandler::OnKillFeed().Add([&](const std::string& kl, const std::string& kd, const std::string& hw,
                                          const std::string& team, int gid, int hs) {
        // The bars keep empty fields visible: an empty second name shows as "Ann||".
        got.push_back(kl + "|" + kd + "|" + hw + "|" + team + "|" + std::to_string(gid) + "|" +
                      std::to_string(hs));
    });
    // Takes whatever the event passes, as only its place after the first listener matters.
    gx_EventHandler::OnKillFeed().Add([&](auto&&...) { got.push_back("second"); });
    gx_EventHandler::KillEvent("Ann", "", "Join in ", "Delta", 777, 30);
    EXPECT_EQ(got, (std::vector<std::string>{"Ann||Join in |Delta|777|30", "second"}));

    LocalKillInfo seen;
    // The info is copied so that it can be checked after the raise has ended.
    gx_EventHandler::OnKill().Add([&](const LocalKillInfo& k) { seen = k; });
    gx_EventHandler::OnKillEvent(LocalKillInfo{"Bob", "Pike 9", true, 75});
    EXPECT_EQ(seen.Killed, "Bob");
    EXPECT_TRUE(seen.HeadShot);
    EXPECT_EQ(seen.Score, 75);
}

// The first raise counts 1 and the one while inactive is missed. After the object and then the
// component are switched back on, two raises bring the total to 3.
TEST_F(CoreTest, AReactivatedComponentHearsEachLaterEventExactlyOnce) {
    auto* l = runtime.CreateGameObject("L")->AddComponent<RoundListener>();
    gx_EventHandler::OnRoundEndEvent();
    l->gameObject().SetActive(false);
    gx_EventHandler::OnRoundEndEvent();
    EXPECT_EQ(l->calls, 1);
    l->gameObject().SetActive(true);
    l->SetEnabled(false);
    l->SetEnabled(true);
    gx_EventHandler::OnRoundEndEvent();
    gx_EventHandler::OnRoundEndEvent();  // the round end is raised again while the round stays over
    EXPECT_EQ(l->calls, 3);
    // The component was enabled three times in all, yet one subscription is left.
    EXPECT_EQ(gx_EventHandler::OnRoundEnd().listenerCount(), 1u);
}

TEST_F(CoreTest, ADestroyedListenerIsNeverCalled) {
    // A reference to the service's count, so it shows later calls and stays valid when the object
    // goes.
    const int& calls = runtime.Service<CarelessCalls>().count;
    auto* go = runtime.CreateGameObject("Careless");
    go->AddComponent<CarelessListener>();
    gx_EventHandler::OnRoundEndEvent();
    EXPECT_EQ(calls, 1);
    Destroy(go);
    // Destroy takes effect during the tick, so the object has to be confirmed gone before the next
    // raise means anything.
    runtime.Tick(0.01f);
    ASSERT_EQ(GameObject::Find("Careless"), nullptr);
    gx_EventHandler::OnRoundEndEvent();
    EXPECT_EQ(calls, 1);
    // The dead listener is also dropped from the list, not just skipped.
    EXPECT_TRUE(gx_EventHandler::OnRoundEnd().empty());
}

TEST_F(CoreTest, ListenersChangedDuringARaise) {
    std::vector<std::string> got;
    MulticastEvent<int> e;
    // Declared ahead of the first listener, which captures it by reference and reads the id
    // assigned further down.
    ListenerId b = 0;
    e.Add([&](int) {
        got.push_back("A");
        e.Remove(b);                                 // a later one leaves: not called
        e.Add([&](int) { got.push_back("late"); });  // a newcomer waits for the next raise
    });
    b = e.Add([&](int) { got.push_back("B"); });
    ListenerId c = 0;
    c = e.Add([&](int) {
        got.push_back("C");
        e.Remove(c);  // leaves from inside its own call
    });
    e.Raise(1);
    // B was still subscribed when the raise began, but A removed it before its turn. C removes
    // itself and the raise still ends normally.
    EXPECT_EQ(got, (std::vector<std::string>{"A", "C"}));
    got.clear();
    e.Raise(2);
    // A removes B again, which does nothing, and adds another newcomer that waits in its turn, so
    // "late" appears once.
    EXPECT_EQ(got, (std::vector<std::string>{"A", "late"}));
}

TEST(MulticastEventTest, AFailingListenerStopsThatRaiseOnly) {
    MulticastEvent<int> e;
    std::vector<int> got;
    const ListenerId failing = e.Add([](int v) {
        if (v == 1) throw std::runtime_error("listener failed");
    });
    e.Add([&](int v) { got.push_back(v); });
    // The exception reaches the caller of Raise instead of being swallowed.
    EXPECT_THROW(e.Raise(1), std::runtime_error);
    EXPECT_TRUE(got.empty()) << "the rest of that raise is skipped";
    e.Remove(failing);
    EXPECT_EQ(e.listenerCount(), 1u) << "removal still works after the failure";
    // The first listener throws only on 1, so this raise could not show whether it was removed;
    // the count above does that.
    e.Raise(2);
    EXPECT_EQ(got, (std::vector<int>{2}));
}

TEST_F(CoreTest, EventsBelongToTheirRuntime) {
    int calls = 0;
    gx_EventHandler::OnRoundEnd().Add([&] { ++calls; });
    Runtime other(test::CoreOptions("other"));
    {
        // While this scope lasts the other runtime is current, so the raise goes to its own empty
        // event. When the scope ends the fixture's runtime is current again and the next raise is
        // heard.
        Runtime::Scope s(other);
        gx_EventHandler::OnRoundEndEvent();
    }
    EXPECT_EQ(calls, 0);
    gx_EventHandler::OnRoundEndEvent();
    EXPECT_EQ(calls, 1);
}

TEST(RelayTest, TheRelayRepublishesRoomCallbacksWhileItIsActive) {
    test::RoomCluster room({"Ann", "Bob", "Cid"});
    std::vector<std::string> got;
    Runtime& ann = room.runtime(0);
    gx_NetworkCallbacks* relay = nullptr;
    // Subscribing with client 0 current ties these listeners to Ann's runtime, so the list holds
    // what she hears.
    room.With(0, [&](net::NetworkClient&) {
        gx_NetworkCallbacks::PlayerEnteredRoom().Add(
            [&](const net::Player& p) { got.push_back("enter " + p.NickName()); });
        gx_NetworkCallbacks::PlayerLeftRoom().Add(
            [&](const net::Player& p) { got.push_back("left " + p.NickName()); });
        // Only the first changed key is noted, which is enough because each change below has one
        // key.
        gx_NetworkCallbacks::RoomPropertiesUpdate().Add(
            [&](const net::ValueTable& t) { got.push_back("room " + t.begin()->first); });
        gx_NetworkCallbacks::PlayerPropertiesUpdate().Add(
            [&](const net::Player& p, const net::ValueTable& t) {
                got.push_back("player " + p.NickName() + " " + t.begin()->first);
            });
        gx_NetworkCallbacks::LeftRoom().Add([&] { got.push_back("left room"); });
    });
    ASSERT_TRUE(room.Gather("relay"));
    EXPECT_TRUE(got.empty()) << "no relay in the scene: nothing is republished";

    room.With(0, [&](net::NetworkClient&) {
        relay = ann.CreateGameObject("Relay")->AddComponent<gx_NetworkCallbacks>();
    });
    // Bob makes both changes and Ann does the listening, so they have to travel through the room.
    // They must arrive in the order he made them.
    room.With(1, [](net::NetworkClient& c) {
        c.LocalPlayer().SetCustomProperties({{"Kills", net::Value(int32_t{1})}});
        c.SetRoomProperties({{"Team1Score", net::Value(int32_t{1})}});
    });
    room.Step(5);
    room.With(2, [](net::NetworkClient& c) { c.LeaveRoom(); });
    room.Step(5);
    room.With(2, [](net::NetworkClient& c) { c.JoinRoom("relay"); });
    room.Step(5);
    // Ann's own leaving is reported as one "left room", not as a "left" for each player.
    room.With(0, [](net::NetworkClient& c) { c.LeaveRoom(); });
    room.Step(5);
    EXPECT_EQ(got, (std::vector<std::string>{"player Bob Kills", "room Team1Score", "left Cid", "enter Cid",
                                             "left room"}));

    got.clear();
    room.With(0, [&](net::NetworkClient& c) {
        // The relay is disabled before the join, so nothing from the join itself can slip through.
        relay->SetEnabled(false);
        c.JoinRoom("relay");
    });
    room.Step(10);
    // Without this check the silence could simply mean that the join had failed.
    EXPECT_TRUE(room.client(0).InRoom());
    EXPECT_TRUE(got.empty()) << "a disabled relay republishes nothing";
}

}  // namespace
}  // namespace kora
