// A kora-server with two workers shows clients exactly what a one-worker server shows: the same script of
// two rooms, calls, events, property writes and players moving between rooms, played against each, gives
// every client the same journal, while the clients are spread over both workers.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cluster.h"
#include "platform/net/server_process.h"

namespace kora::test {
namespace {

constexpr int kClients = 12;
constexpr int kMatchView = 5;

struct Outcome {
    std::vector<std::vector<std::string>> lines;  // each client's callbacks
    std::vector<std::vector<std::string>> calls;  // each client's calls on the scene view
    std::set<int> workers;                        // workers that hosted a peer
};

// Steps until every client's journal stops growing for a while.
void Settle(Cluster& c) {
    size_t last = 0;
    int quiet = 0;
    for (int f = 0; f < 5000 && quiet < 100; ++f) {
        c.Step();
        size_t total = 0;
        for (int i = 0; i < c.size(); ++i) {
            total += c.recorder(i).lines.size();
            if (auto* log = c.ViewComponent<CallLog>(i, kMatchView)) total += log->calls.size();
        }
        quiet = total == last ? quiet + 1 : 0;
        last = total;
    }
}

Outcome Play(int threads) {
    Outcome out;
    net::ServerProcess server;
    EXPECT_TRUE(server.Start(KORA_SERVER_EXE, {"--threads", std::to_string(threads)})) << server.error();
    {
        Cluster::Options o;
        o.server = "127.0.0.1:" + std::to_string(server.port());
        Cluster c(kClients, o);
        EXPECT_TRUE(c.ConnectAll());
        // Two rooms of six: 0 and 6 create them.
        for (int i = 0; i < kClients; ++i) {
            const bool left = i < kClients / 2;
            const bool first = i == 0 || i == kClients / 2;
            EXPECT_TRUE(first ? c.Create(i, left ? "left" : "right") : c.Join(i, left ? "left" : "right"))
                << i;
            Settle(c);
        }
        for (int i = 0; i < kClients; ++i)
            c.LoadArena(i);
        Settle(c);
        const net::RpcTarget targets[] = {net::RpcTarget::All, net::RpcTarget::Others,
                                          net::RpcTarget::MasterClient, net::RpcTarget::AllViaServer,
                                          net::RpcTarget::AllBuffered};
        for (int sender : {1, 7}) {
            int damage = 1;
            for (auto target : targets) {
                c.With(sender,
                       [&](net::NetworkClient& n) { n.FindView(kMatchView)->RPC("Hit", target, damage++); });
                Settle(c);
            }
            c.With(sender, [](net::NetworkClient& n) {
                n.RaiseEvent(101, net::Value(1), {net::ReceiverGroup::Others, {}, {}});
                n.SetRoomProperties({{"Score", net::Value(3)}});
            });
            Settle(c);
        }
        // Two players move from the left room to the right one.
        for (int i : {2, 3}) {
            c.With(i, [](net::NetworkClient& n) { n.LeaveRoom(); });
            Settle(c);
            EXPECT_TRUE(c.Join(i, "right")) << i;
            c.LoadArena(i);
            Settle(c);
        }
        c.With(2, [](net::NetworkClient& n) {
            n.RaiseEvent(102, net::Value(2), {net::ReceiverGroup::All, {}, {}});
            n.FindView(kMatchView)->RPC("Hit", net::RpcTarget::Others, 50);
        });
        Settle(c);
        c.With(0, [](net::NetworkClient& n) { n.FindView(kMatchView)->RPC("Hit", net::RpcTarget::All, 60); });
        Settle(c);
        for (int i = 0; i < kClients; ++i) {
            out.lines.push_back(c.recorder(i).lines);
            auto* log = c.ViewComponent<CallLog>(i, kMatchView);
            out.calls.push_back(log ? log->calls : std::vector<std::string>{"<no view>"});
        }
    }
    EXPECT_EQ(server.Stop(), 0);
    // Worker w hands out peer ids w + 1, w + 1 + threads, ...
    const std::string log = server.output();
    const std::regex joined("peer ([0-9]+) joined room");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), joined); it != std::sregex_iterator(); ++it)
        out.workers.insert((std::stoi((*it)[1]) - 1) % threads);
    return out;
}

TEST(MultiWorkerTest, TwoWorkersShowEveryClientWhatOneWorkerShows) {
    const Outcome one = Play(1);
    const Outcome two = Play(2);
    ASSERT_EQ(one.lines.size(), static_cast<size_t>(kClients));
    ASSERT_EQ(two.lines.size(), static_cast<size_t>(kClients));
    EXPECT_EQ(two.workers, (std::set<int>{0, 1})) << "the clients did not land on both workers";
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(one.lines[i], two.lines[i]) << "client " << i;
        EXPECT_EQ(one.calls[i], two.calls[i]) << "client " << i;
    }
    // The moved players (actors 7 and 8 of the right room) hear each other; the left room plays on.
    EXPECT_EQ(two.calls[3].back(), "Hit:50:7") << "moved players hear each other";
    EXPECT_EQ(two.calls[0].back(), "Hit:60:1");
}

}  // namespace
}  // namespace kora::test
