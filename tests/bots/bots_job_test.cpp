// The main job with bots, as `make run` plays it: the bots fill the free seats, fight, die and come back, and
// the final scoreboard lists them beside the players.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include "tests/common/command_run.h"

#include <cstdio>
#include <string>

namespace {

using kora::test::CommandRun;
using kora::test::Count;

CommandRun Kora(const std::string& args) {
    return kora::test::RunCommand("timeout 120 " + std::string(KORA_EXE) +
                                  " --headless --prefs :memory: " + args + " 2>&1");
}

TEST(BotsJob, BotsFillTheFreeSeatsFightAndShowOnTheFinalScoreboard) {
    const CommandRun r =
        Kora("--fast --mode TDM --map Harbor --round-time 60 --clients 2 --bots --max-players 8");
    ASSERT_EQ(r.code, 0) << r.out;
    // Eight seats, four a team: each player takes one from a bot, which leaves the scoreboard.
    EXPECT_EQ(Count(r.out, "  bot "), 6u) << r.out;
    EXPECT_GT(Count(r.out, " died: "), 0u);
    EXPECT_GT(Count(r.out, " respawned"), 0u);
    EXPECT_GT(Count(r.out, "Kill feed: "), 2u);
    EXPECT_NE(r.out.find("Match over: "), std::string::npos);
}

TEST(BotsJob, BotsNeedAModeThatHasThem) {
    const CommandRun ctf = Kora("--fast --mode CTF --bots");
    EXPECT_EQ(ctf.code, 2);
    EXPECT_NE(ctf.out.find("--bots needs --mode TDM or --mode FFA"), std::string::npos) << ctf.out;
    const CommandRun seats = Kora("--fast --mode TDM --clients 4 --max-players 2");
    EXPECT_EQ(seats.code, 2);
    EXPECT_NE(seats.out.find("--max-players seats fewer players than --clients"), std::string::npos)
        << seats.out;
}

}  // namespace
