// NetworkClient relaying: remote calls, networked objects, the cache for late joiners, pausing and streams.

#include <gtest/gtest.h>

#include "../net/raw_client.h"
#include "cluster.h"
#include "platform/net/server_process.h"
#include "platform/net/transform_view.h"

namespace kora::test {
namespace {

using net::RpcTarget;
using net::Value;

constexpr int kMatchView = 5;  // the scene object of NetArena

// Reads client 1 of a cluster the test built itself, where the fixture's Calls would use
// `cluster_`. The "<no view>" entry keeps a missing object from passing as an empty journal.
std::vector<std::string> Calls1(Cluster& cl, int view) {
    auto* log = cl.ViewComponent<CallLog>(1, view);
    return log ? log->calls : std::vector<std::string>{"<no view>"};
}

// Brings a cluster to the state most scenarios begin from: all clients connected, together in room
// "match", each with the arena loaded. Client 0 creates the room and is its master. Tests about
// late joining build their own cluster instead and leave `cluster_` null, which TearDown accepts.
class RelayClientTest : public ::testing::Test {
  protected:
    virtual bool OnTwoWorkers() const { return false; }
    // The scene is loaded last, once every client sees the full room, so view 5 exists in each
    // runtime when Start has succeeded. `Options` is taken by value because the two-worker setup
    // overrides its address and frame time.
    void Start(int clients, Cluster::Options o = {}) {
        if (OnTwoWorkers()) {
            server_ = std::make_unique<net::ServerProcess>();
            ASSERT_TRUE(server_->Start(KORA_SERVER_EXE, {"--threads", "2"})) << server_->error();
            o.server = "127.0.0.1:" + std::to_string(server_->port());
            // Scenarios count frames, and here a round trip crosses processes in real time. At 20
            // ms a frame, Step(3) waits at least 60 ms; at the default of 1 ms it might wait only
            // 3.
            o.udpFrameSeconds = 0.02;
        }
        cluster_ = std::make_unique<Cluster>(clients, o);
        ASSERT_TRUE(cluster_->ConnectAll());
        ASSERT_TRUE(cluster_->Gather("match"));
        for (int i = 0; i < clients; ++i)
            cluster_->LoadArena(i);
    }
    Cluster& c() { return *cluster_; }
    std::vector<std::string> Calls(int i, int view = kMatchView) {
        auto* log = c().ViewComponent<CallLog>(i, view);
        return log ? log->calls : std::vector<std::string>{"<no view>"};
    }
    // Uses the view without a null check, so client i must have the arena loaded.
    void Call(int i, const std::string& method, RpcTarget target, int damage = 1) {
        c().With(i, [&](net::NetworkClient& n) { n.FindView(kMatchView)->RPC(method, target, damage); });
    }
    void TearDown() override {
        // The clients disconnect before the server is told to stop, so its exit code is taken
        // after an orderly departure.
        cluster_.reset();
        if (server_) {
            EXPECT_EQ(server_->Stop(), 0);
        }
    }
    std::unique_ptr<net::ServerProcess> server_;
    std::unique_ptr<Cluster> cluster_;
};

// Scenarios that need nothing of the service's insides run against the service embedded in this process and
// against a kora-server of two workers (its clients land on both), and must pass alike.
enum class Served { Embedded, TwoWorkers };

// Tests of this class must keep off `service()` and `loopback()`, because with a separate server
// process there is neither. Link conditions given to Start apply to the embedded run only.
class ServedRelayClientTest : public RelayClientTest, public ::testing::WithParamInterface<Served> {
  protected:
    bool OnTwoWorkers() const override { return GetParam() == Served::TwoWorkers; }
};

TEST_P(ServedRelayClientTest, CallsReachTheirTargets) {
    Start(3);
    const std::string me = std::to_string(c().client(1).LocalActorNr());
    struct Case {
        RpcTarget target;
        std::vector<bool> receives;  // clients 0..2, sent by 1 (0 is the master)
    };
    const Case cases[] = {
        {RpcTarget::All, {true, true, true}},
        {RpcTarget::Others, {true, false, true}},
        {RpcTarget::MasterClient, {true, false, false}},
        {RpcTarget::AllBuffered, {true, true, true}},
        {RpcTarget::OthersBuffered, {true, false, true}},
        {RpcTarget::AllViaServer, {true, true, true}},
        {RpcTarget::AllBufferedViaServer, {true, true, true}},
    };
    for (const auto& tc : cases) {
        // Journals are emptied before each case, so a line left by the previous target cannot
        // satisfy or spoil this one.
        for (int i = 0; i < 3; ++i)
            c().ViewComponent<CallLog>(i, kMatchView)->calls.clear();
        Call(1, "Hit", tc.target, 7);
        c().Step(3);
        for (int i = 0; i < 3; ++i) {
            const auto expected =
                tc.receives[i] ? std::vector<std::string>{"Hit:7:" + me} : std::vector<std::string>{};
            EXPECT_EQ(Calls(i), expected) << "target " << static_cast<int>(tc.target) << " client " << i;
        }
    }
    // One player.
    for (int i = 0; i < 3; ++i)
        c().ViewComponent<CallLog>(i, kMatchView)->calls.clear();
    c().With(1, [&](net::NetworkClient& n) {
        // The actor number comes from client 2, but the Player is looked up through the sending
        // client, whose runtime is current here.
        n.FindView(kMatchView)->RPC("Hit", n.FindPlayer(c().client(2).LocalActorNr()), 3);
    });
    c().Step(3);
    EXPECT_TRUE(Calls(0).empty());
    EXPECT_EQ(Calls(2), std::vector<std::string>{"Hit:3:" + me});
}

TEST_P(ServedRelayClientTest, AListOfPlayersGetsOneCallEachAndNobodyElse) {
    Start(4);
    const std::string me = std::to_string(c().client(1).LocalActorNr());
    constexpr int kGone = 99;  // no such actor in the room
    struct Case {
        std::vector<int> to;         // clients named, in order; kGone for an actor not in the room
        std::vector<bool> receives;  // clients 0..3, sent by 1
    };
    // Naming client 2 three times still expects a single line, and an empty list expects none
    // rather than meaning everybody.
    const Case cases[] = {
        {{0, 2}, {true, false, true, false}},      {{2, 2, 2}, {false, false, true, false}},
        {{1, 3}, {false, true, false, true}},  // the sender's own copy comes back through the service
        {{kGone, 3}, {false, false, false, true}}, {{}, {false, false, false, false}},
    };
    for (const auto& tc : cases) {
        for (int i = 0; i < 4; ++i)
            c().ViewComponent<CallLog>(i, kMatchView)->calls.clear();
        c().With(1, [&](net::NetworkClient& n) {
            std::vector<net::Player> players;
            // 99 is an actor number, not a client index, so it is wrapped in a Player directly;
            // `client(k)` would read past the end of the list.
            for (int k : tc.to)
                players.push_back(k == kGone ? net::Player(kGone)
                                             : n.FindPlayer(c().client(k).LocalActorNr()));
            n.FindView(kMatchView)->RPC("Hit", std::span<const net::Player>(players), 5);
        });
        c().Step(3);
        for (int i = 0; i < 4; ++i) {
            const auto expected =
                tc.receives[i] ? std::vector<std::string>{"Hit:5:" + me} : std::vector<std::string>{};
            EXPECT_EQ(Calls(i), expected) << "case of " << tc.to.size() << " names, client " << i;
        }
    }
}

TEST_P(ServedRelayClientTest, AllRunsTheSendersCopyInsideTheCall) {
    Start(2);
    // The check sits inside the lambda, before any frame runs, so only a copy executed during the
    // RPC call itself can satisfy it. Client 1 has nothing until frames are stepped.
    c().With(0, [&](net::NetworkClient& n) {
        n.FindView(kMatchView)->RPC("Mark", RpcTarget::All, "now");
        EXPECT_EQ(Calls(0), std::vector<std::string>{"Mark:now"});
    });
    EXPECT_TRUE(Calls(1).empty());
    c().Step(3);
    EXPECT_EQ(Calls(1), std::vector<std::string>{"Mark:now"});
}

TEST_P(ServedRelayClientTest, ViaServerRunsEveryCopyInTheServicesOrder) {
    Cluster::Options o;
    // On the embedded link an echo needs two one-way trips, 0.06 s or about 4 frames, so the 10
    // frames stepped below leave room to spare.
    o.link.latency = 0.03;
    Start(3, o);
    // Two senders in the same frame: with All each would run its own call first.
    for (RpcTarget target : {RpcTarget::AllViaServer, RpcTarget::AllBufferedViaServer}) {
        for (int i = 0; i < 3; ++i)
            c().ViewComponent<CallLog>(i, kMatchView)->calls.clear();
        c().With(1, [&](net::NetworkClient& n) {
            n.FindView(kMatchView)->RPC("Mark", target, "one");
            EXPECT_TRUE(Calls(1).empty()) << "the sender's copy waits for the echo";
        });
        c().With(2, [&](net::NetworkClient& n) { n.FindView(kMatchView)->RPC("Mark", target, "two"); });
        c().Step(10);
        // Which of "one" and "two" comes first is left open, since the service decides it. The
        // rule checked is that both senders hold the same order as client 0, which sent nothing.
        ASSERT_EQ(Calls(0).size(), 2u);
        EXPECT_EQ(Calls(1), Calls(0));
        EXPECT_EQ(Calls(2), Calls(0));
    }
    // Outside a room there is no service to echo: the call runs at once.
    Cluster alone(1);
    // This cluster never connects, and the scene is loaded just to have a view to call. No frame
    // is stepped before the journal is read, so the call must have run locally.
    alone.LoadArena(0);
    alone.With(0, [&](net::NetworkClient& n) {
        n.FindView(kMatchView)->RPC("Mark", RpcTarget::AllViaServer, "offline");
    });
    EXPECT_EQ(alone.ViewComponent<CallLog>(0, kMatchView)->calls, std::vector<std::string>{"Mark:offline"});
}

// Builds its own cluster because Start would put both clients in the room before there was
// anything to replay. Client 1 joins only after the object and its buffered call exist.
TEST_F(RelayClientTest, JoinerTellsReplayedCallsAndTheObjectsAge) {
    Cluster cl(2);
    ASSERT_TRUE(cl.ConnectAll());
    ASSERT_TRUE(cl.Create(0, "age"));
    cl.LoadArena(0);
    cl.Step(30);
    int32_t playerView = 0;
    double created = 0;
    cl.With(0, [&](net::NetworkClient& n) {
        GameObject* p = n.Instantiate("NetPlayer", Vector3(), Quaternion::identity);
        playerView = p->GetComponent<net::NetView>()->viewId;
        created = p->GetComponent<net::NetView>()->InstantiationServerTime();
        // The virtual clock does not move inside this lambda, so the creation time and the current
        // time must agree almost exactly.
        EXPECT_NEAR(created, n.Time(), 1e-6);
        n.FindView(playerView)->RPC("Tagged", RpcTarget::AllBufferedViaServer, "old");
    });
    // A second passes before the join, so the object is clearly older than the 0.5 s margin
    // checked at the end. A copy stamped with its arrival time would fail that check.
    cl.Step(60);
    // Holds back the cached object and call until client 1 has loaded its arena and the test
    // resumes the queue.
    cl.recorder(1).pauseOnJoin = true;
    ASSERT_TRUE(cl.Join(1, "age"));
    cl.LoadArena(1);
    cl.With(1, [](net::NetworkClient& n) { n.SetMessageQueueRunning(true); });
    cl.Step(3);
    cl.With(0, [&](net::NetworkClient& n) { n.FindView(playerView)->RPC("Tagged", RpcTarget::All, "new"); });
    cl.Step(3);
    EXPECT_EQ(Calls1(cl, playerView), (std::vector<std::string>{"Tagged:old:replayed", "Tagged:new:live"}));
    // The creator's own copy of "old" came back as an echo while it was in the room, so it counts
    // as live; the joiner got the same call from the cache.
    EXPECT_EQ(cl.ViewComponent<CallLog>(0, playerView)->calls,
              (std::vector<std::string>{"Tagged:old:live", "Tagged:new:live"}));
    net::NetView* copy = cl.client(1).FindView(playerView);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->InstantiationServerTime(), created, 0.05) << "the joiner knows how old the object is";
    EXPECT_LT(copy->InstantiationServerTime(),
              cl.With(1, [](net::NetworkClient& n) { return n.Time(); }) - 0.5);
}

// One RPC by name runs Hit on both components of the object, although the second declares it
// without the MessageInfo parameter.
TEST_P(ServedRelayClientTest, EveryDeclaringComponentOfTheObjectRuns) {
    Start(2);
    Call(0, "Hit", RpcTarget::Others, 4);
    c().Step(3);
    EXPECT_EQ(Calls(1).size(), 1u);
    EXPECT_EQ(c().ViewComponent<SecondHandler>(1, kMatchView)->calls, std::vector<std::string>{"Second:4"});
}

TEST_P(ServedRelayClientTest, WrongArgumentsAndUnknownMethodsAreLoggedAndDropped) {
    Start(2);
    c().With(0, [&](net::NetworkClient& n) {
        net::NetView* v = n.FindView(kMatchView);
        v->RPC("Hit", RpcTarget::Others, "not a number");
        v->RPC("Hit", RpcTarget::Others);  // too few
        v->RPC("Nobody", RpcTarget::Others, 1);
        // The one valid call goes last. Its arrival shows that the three bad calls ahead of it
        // were passed over without blocking what follows, and x = 9 makes its line easy to
        // recognise.
        v->RPC("Aim", RpcTarget::Others, Vector3(9, 0, 0), n.LocalPlayer());
    });
    c().Step(3);
    EXPECT_EQ(Calls(1), std::vector<std::string>{"Aim:9:" + std::to_string(c().client(0).LocalActorNr())});
    EXPECT_TRUE(c().ViewComponent<SecondHandler>(1, kMatchView)->calls.empty());
    // Hit has two declaring components, so a bad call to it may be logged more than once and only
    // a lower bound is checked. The unknown method must give exactly one line.
    EXPECT_GE(c().LogCount(1, "wrong type"), 1u);
    EXPECT_GE(c().LogCount(1, "takes 1 arguments, got 0"), 1u);
    EXPECT_EQ(c().LogCount(1, "RPC Nobody"), 1u);
}

TEST_F(RelayClientTest, TheSenderIsTheRealOneEvenWhenAClientLies) {
    Start(2);
    // A hand-made client on the same service that claims to be actor 1.
    net::test::RawClient liar(c().loopback()->CreateClient());
    // Step ticks the runtimes, not the raw client, so the test polls it by hand and steps frames
    // between each request and the reading of its answer.
    c().Step(2);
    liar.Poll();
    liar.Send(net::OpCode::Hello, net::Message().Set(net::Key(net::Param::AppVersion), Value("1")));
    c().Step(2);
    liar.Send(net::OpCode::JoinRoom, net::Message().Set(net::Key(net::Param::RoomName), Value("match")));
    c().Step(3);
    liar.Poll();
    ASSERT_EQ(liar.Result(net::OpCode::JoinRoom), net::ReturnCode::Ok);
    // The service assigns this number on joining. The call below claims sender 1, yet client 1
    // must journal the number read here, which shows that the field in the message is not what
    // identifies the sender.
    const int32_t liarActor =
        *liar.Response(net::OpCode::JoinRoom)->Get<int32_t>(net::Key(net::Param::ActorNr));
    net::Message call;
    call.Set(net::Key(net::Param::ViewId), Value(int32_t{kMatchView}))
        .Set(net::Key(net::Param::Method), Value("Hit"))
        .Set(net::Key(net::Param::Target), Value(static_cast<uint8_t>(RpcTarget::Others)))
        .Set(net::Key(net::Param::Sender), Value(int32_t{1}))
        .Set(net::Key(net::Param::Args), Value(net::ValueArray{Value(50)}));
    liar.Send(net::OpCode::Rpc, call);
    c().Step(3);
    EXPECT_EQ(Calls(1), std::vector<std::string>{"Hit:50:" + std::to_string(liarActor)});
}

// Client 0 is alone in the room while it creates the object and makes its calls, so whatever
// client 1 later shows must come from the room's cache.
TEST_F(RelayClientTest, LateJoinerGetsObjectsAndBufferedCallsInOrderAfterItsScene) {
    Cluster cl(3);
    ASSERT_TRUE(cl.ConnectAll());
    ASSERT_TRUE(cl.Create(0, "late"));
    cl.LoadArena(0);
    int32_t playerView = 0;
    cl.With(0, [&](net::NetworkClient& n) {
        GameObject* p = n.Instantiate("NetPlayer", Vector3(2, 0, 0), Quaternion::identity);
        playerView = p->GetComponent<net::NetView>()->viewId;
        // Three of these four calls are buffered. The joiner must see "first" and "second" on the
        // player object in that order, "scene" on the arena's view, and no trace of "unbuffered".
        n.FindView(playerView)->RPC("Mark", RpcTarget::AllBuffered, "first");
        n.FindView(kMatchView)->RPC("Mark", RpcTarget::AllBuffered, "scene");
        n.FindView(playerView)->RPC("Mark", RpcTarget::Others, "unbuffered");
        n.FindView(playerView)->RPC("Mark", RpcTarget::OthersBuffered, "second");
    });
    cl.Step(3);
    // The joiner pauses its queue on joining, loads its scene, then resumes: what the lobby and the match
    // scene do on the way in.
    cl.recorder(1).pauseOnJoin = true;
    ASSERT_TRUE(cl.Join(1, "late"));
    cl.Step(5);
    EXPECT_EQ(cl.client(1).FindView(playerView), nullptr) << "nothing is delivered while paused";
    // The scene comes before the resume, so the cached call to view 5 finds its object when the
    // backlog is delivered.
    cl.LoadArena(1);
    cl.With(1, [](net::NetworkClient& n) { n.SetMessageQueueRunning(true); });
    cl.Step(2);
    EXPECT_EQ(Calls1(cl, playerView), (std::vector<std::string>{"Mark:first", "Mark:second"}));
    auto* scene = cl.ViewComponent<CallLog>(1, kMatchView);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->calls, std::vector<std::string>{"Mark:scene"});
    net::NetView* copy = cl.client(1).FindView(playerView);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position().x, 2.0f);
    cl.With(1, [&](net::NetworkClient&) { EXPECT_EQ(copy->OwnerActorNr(), cl.client(0).LocalActorNr()); });
    EXPECT_NE(cl.client(1).FindView(playerView + 1), nullptr) << "child views get the following ids";
}

TEST_F(RelayClientTest, CleanupRemovesALeaversObjectsForEveryoneAndLaterJoiners) {
    Start(3);
    int32_t view = 0;
    c().With(1, [&](net::NetworkClient& n) {
        view =
            n.Instantiate("NetPlayer", Vector3(), Quaternion::identity)->GetComponent<net::NetView>()->viewId;
        n.FindView(view)->RPC("Mark", RpcTarget::AllBuffered, "x");
    });
    // Waits until a third client holds the object; otherwise its absence after the leave would
    // prove nothing.
    ASSERT_TRUE(c().StepUntil([&] { return c().client(2).FindView(view) != nullptr; }));
    c().With(1, [](net::NetworkClient& n) { n.LeaveRoom(); });
    c().Step(3);
    EXPECT_EQ(c().client(0).FindView(view), nullptr);
    EXPECT_EQ(c().client(2).FindView(view), nullptr);
    EXPECT_EQ(c().client(1).FindView(view), nullptr) << "the leaver's own copy goes too";
    // Joining again checks the cache as well as the live copies: a leftover entry would bring the
    // object or its buffered call back.
    ASSERT_TRUE(c().Join(1, "match"));
    c().LoadArena(1);
    c().Step(3);
    EXPECT_EQ(c().client(1).FindView(view), nullptr);
    // Reads the room inside the service, which is why this test runs on the embedded service
    // alone.
    EXPECT_TRUE(c().service().FindRoom("match")->cache.empty());
}

TEST_P(ServedRelayClientTest, DestroyRemovesTheObjectEverywhere) {
    Start(2);
    int32_t view = 0;
    c().With(0, [&](net::NetworkClient& n) {
        view =
            n.Instantiate("NetPlayer", Vector3(), Quaternion::identity)->GetComponent<net::NetView>()->viewId;
    });
    ASSERT_TRUE(c().StepUntil([&] { return c().client(1).FindView(view) != nullptr; }));
    // Client 1 is neither the owner nor the master, so its request must leave even its own copy in
    // place. Client 0, tried next, is both.
    c().With(1, [&](net::NetworkClient& n) { n.Destroy(&n.FindView(view)->gameObject()); });
    c().Step(3);
    EXPECT_NE(c().client(1).FindView(view), nullptr) << "only the owner or the master destroys";
    c().With(0, [&](net::NetworkClient& n) { n.Destroy(&n.FindView(view)->gameObject()); });
    c().Step(3);
    EXPECT_EQ(c().client(0).FindView(view), nullptr);
    EXPECT_EQ(c().client(1).FindView(view), nullptr);
}

TEST_P(ServedRelayClientTest, PausedQueueDeliversTheBacklogInOrderOnResume) {
    Start(2);
    c().With(1, [](net::NetworkClient& n) { n.SetMessageQueueRunning(false); });
    // Queues three kinds of traffic: calls, a property change and an event. Calls land in one
    // journal and the other two in the recorder, so order is checked among the calls only.
    c().With(0, [&](net::NetworkClient& n) {
        for (const char* s : {"a", "b", "c"})
            n.FindView(kMatchView)->RPC("Mark", RpcTarget::Others, s);
        n.SetRoomProperties({{"k", Value(1)}});
        n.RaiseEvent(101, Value(), {net::ReceiverGroup::Others, {}, net::EventCaching::DoNotCache});
    });
    c().Step(10);
    EXPECT_TRUE(Calls(1).empty());
    EXPECT_EQ(c().recorder(1).Count("roomProp:"), 0u);
    EXPECT_EQ(c().recorder(1).Count("event:"), 0u);
    c().With(1, [](net::NetworkClient& n) { n.SetMessageQueueRunning(true); });
    // A single frame must deliver the whole backlog, not one message per frame.
    c().Step(1);
    EXPECT_EQ(Calls(1), (std::vector<std::string>{"Mark:a", "Mark:b", "Mark:c"}));
    EXPECT_EQ(c().recorder(1).Count("roomProp:k"), 1u);
    EXPECT_EQ(c().recorder(1).Count("event:101:" + std::to_string(c().client(0).LocalActorNr())), 1u);
}

TEST_F(RelayClientTest, StreamsMoveRemoteCopiesAndLossDoesNotStallReliableTraffic) {
    Cluster::Options o;
    // The last number is the loss, 30%. Position updates may go missing under it, while the calls
    // must all arrive and stay in order.
    o.link = {0.02, 0.01, 0.3};
    Start(2, o);
    int32_t view = 0;
    c().With(0, [&](net::NetworkClient& n) {
        view =
            n.Instantiate("NetPlayer", Vector3(), Quaternion::identity)->GetComponent<net::NetView>()->viewId;
    });
    ASSERT_TRUE(c().StepUntil([&] { return c().client(1).FindView(view) != nullptr; }));
    // The owner walks along x at 3 units per second for two seconds and calls once per 10 frames.
    for (int f = 0; f < 120; ++f) {
        c().With(0, [&](net::NetworkClient& n) {
            Transform& t = n.FindView(view)->transform();
            // Each frame adds 0.05, so 120 frames bring the owner to about x = 6. Calls go out at
            // frames 0, 10 and so on to 110, which makes the 12 expected below.
            t.SetPosition(Vector3(t.position().x + 3.0f / 60.0f, 0, 0));
            if (f % 10 == 0) n.FindView(view)->RPC("Mark", RpcTarget::Others, std::to_string(f));
        });
        c().Step();
    }
    // A second without movement lets the copy catch up, so the comparison tests where it ends and
    // not how far it lags.
    c().Step(60);  // the owner stopped; the copy settles
    const float ownerX = c().client(0).FindView(view)->transform().position().x;
    const float copyX = c().client(1).FindView(view)->transform().position().x;
    EXPECT_NEAR(copyX, ownerX, 0.01f);
    auto calls = Calls(1, view);
    ASSERT_EQ(calls.size(), 12u) << "every reliable call arrived despite 30% loss";
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], "Mark:" + std::to_string(i * 10));
}

TEST_F(RelayClientTest, SmoothedCopyTrailsButFollows) {
    Start(2);
    int32_t view = 0;
    c().With(0, [&](net::NetworkClient& n) {
        view =
            n.Instantiate("NetPlayer", Vector3(), Quaternion::identity)->GetComponent<net::NetView>()->viewId;
    });
    ASSERT_TRUE(c().StepUntil([&] { return c().client(1).FindView(view) != nullptr; }));
    c().With(0, [&](net::NetworkClient& n) { n.FindView(view)->transform().SetPosition(Vector3(0, 0, 4)); });
    // At 20 units per second, 8 frames cover at most about 2.67 of the 4 units, so the copy must
    // be caught on its way. The full distance takes 12 frames, well within the 30 stepped next.
    c().Step(8);
    const float mid = c().client(1).FindView(view)->transform().position().z;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 4.0f) << "fixed speed 20/s cannot cover 4 units at once";
    c().Step(30);
    EXPECT_NEAR(c().client(1).FindView(view)->transform().position().z, 4.0f, 1e-4f);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// Runs each TEST_P of the class once per service. The lambda names the runs, so a filter can pick
// one by its ending, such as "/TwoWorkers".
INSTANTIATE_TEST_SUITE_P(Served, ServedRelayClientTest,
                         ::testing::Values(Served::Embedded, Served::TwoWorkers), [](const auto& info) {
                             return info.param == Served::Embedded ? "Embedded" : "TwoWorkers";
                         });

TEST(SceneCallTest, CallsToSceneViewsWaitForTheSceneOnce) {
    Cluster c(2);
    ASSERT_TRUE(c.ConnectAll());
    ASSERT_TRUE(c.Create(0, "scene"));
    c.LoadArena(0);
    // Both calls are cached while client 1 is still outside the room. They use different buffered
    // targets, so the later check covers both kinds and their order.
    c.With(0, [](net::NetworkClient& n) {
        n.FindView(5)->RPC("Mark", net::RpcTarget::AllBuffered, "kept");
        n.FindView(5)->RPC("Mark", net::RpcTarget::OthersBuffered, "again");
    });
    c.Step(2);
    // No pause: the cached calls arrive before client 1 has its scene.
    ASSERT_TRUE(c.Join(1, "scene"));
    c.Step(2);
    c.LoadArena(1);
    // No frame runs between the load and this check, so the waiting calls must be delivered by the
    // load itself. Comparing the full list also shows that neither ran twice.
    EXPECT_EQ(c.ViewComponent<CallLog>(1, 5)->calls, (std::vector<std::string>{"Mark:kept", "Mark:again"}));
    // A call to a scene view that the next scene lacks either is dropped with a warning.
    c.With(0, [](net::NetworkClient& n) { n.FindView(5)->RPC("Mark", net::RpcTarget::Others, "late"); });
    {
        // Client 1 swaps its arena for "Empty" before stepping, so the "late" call just sent finds
        // no view 5 when it arrives.
        Runtime::Scope scope(c.runtime(1));
        c.runtime(1).scenes().LoadSceneNow("Empty");
    }
    c.Step(3);
    {
        // The call has been waiting since the last step. This second load is the next scene it
        // waited for, and as view 5 is missing there too, the call is given up with one warning.
        Runtime::Scope scope(c.runtime(1));
        c.runtime(1).scenes().LoadSceneNow("Empty");
    }
    EXPECT_EQ(c.LogCount(1, "RPC Mark to missing view 5 dropped"), 1u);
}

}  // namespace
}  // namespace kora::test
