// Fault drills: the game under a killed server and under a bad network, run as a user would run it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include "tests/common/command_run.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/enet_transport.h"
#include "platform/net/server_process.h"

namespace {

using kora::test::CommandRun;
using kora::test::Count;

CommandRun RunKora(const std::string& args) {
    return kora::test::RunCommand(std::string(KORA_EXE) + " " + args + " --prefs :memory: 2>&1");
}

bool Connects(uint16_t port) {
    auto client = kora::net::CreateEnetClient("127.0.0.1", port);
    client->Connect();
    std::vector<kora::net::TransportEvent> events;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
        client->Poll(events);
        if (client->IsConnected()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(FaultDrill, ServerKilledMidMatch) {
    kora::net::ServerProcess server;
    ASSERT_TRUE(server.Start(KORA_SERVER_EXE)) << server.error();
    const uint16_t port = server.port();
    CommandRun run;
    // Real time, so that the transport's timeout runs as it would for a player.
    std::thread game([&] {
        run = RunKora(
            "--headless --mode TDM --map Harbor --round-time 60 --clients 3 --seconds 60 --seed 4 "
            "--server 127.0.0.1:" +
            std::to_string(port));
    });
    // The players go through the lobby's opening (about 4 s) before they connect and play.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const auto killedAt = std::chrono::steady_clock::now();
    server.Stop(SIGKILL);
    game.join();
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - killedAt).count();

    EXPECT_NE(run.code, 0) << run.out;
    EXPECT_LT(after, 20.0) << "the transport times out within 15 s";
    EXPECT_EQ(Count(run.out, "Joined room"), 6u) << run.out;  // each logs its actor and its nick
    // The first player to see the loss ends the run with one line naming the cause; its game has left for
    // the disconnect scene.
    EXPECT_GE(Count(run.out, "Disconnected: the server stopped answering"), 1u) << run.out;
    EXPECT_GE(Count(run.out, "Clean up a bit after server quit, cause: ServerTimeout"), 1u)
        << "the game leaves for its disconnect scene";
    EXPECT_NE(run.out.find("lost the connection to 127.0.0.1:" + std::to_string(port) +
                           ": the server stopped answering"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Match job: 0 of 3 players back in the lobby"), std::string::npos) << run.out;

    // A new server on the same port serves new connections.
    ASSERT_TRUE(server.Start(KORA_SERVER_EXE, {}, 10.0, port)) << server.error();
    EXPECT_TRUE(Connects(port));
    EXPECT_EQ(server.Stop(), 0);
}

TEST(FaultDrill, MatchUnderLossLatencyAndJitterEndsTheSameForEveryone) {
    const CommandRun r = RunKora(
        "--headless --fast --mode TDM --map Harbor --round-time 35 --clients 3 --seconds 150 --seed 4 "
        "--net-latency 100 --net-jitter 20 --net-loss 5");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Match job: 3 of 3 players back in the lobby"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, "): kills "), 3u) << "one summary line per player";
    // Every client holds the same team scores and the same figures for each player.
    const std::regex line("Standings seen by [^:]+: (.*)");
    std::vector<std::string> seen;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it)
        seen.push_back((*it)[1].str());
    ASSERT_EQ(seen.size(), 3u) << r.out;
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(Count(r.out, "[error]"), 0u) << r.out;
}

}  // namespace
