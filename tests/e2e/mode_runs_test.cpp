// Every game mode played to its end by the main job's scripted players: two headless players (and bots
// where the mode takes them) go through the lobby, play the objectives of the map, and the round ends for
// the reason the mode allows; the job exits 0 with both players back in the lobby.

#include <gtest/gtest.h>

#include "tests/common/command_run.h"

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using kora::test::Count;
using kora::test::RunCommand;

struct ModeRun {
    const char* name;
    const char* args;
    const char* endReason;            // a regex of what follows "Round ended: "
    std::vector<const char*> logged;  // lines (substrings) the run must log at least once
};

std::ostream& operator<<(std::ostream& out, const ModeRun& run) {
    return out << run.name;
}

const char* const kFeed = "] Kill feed: ";
const char* const kStreak = "] Kill streak: ";
const char* const kKillCam = "] Kill cam: following ";

const ModeRun kRuns[] = {
    {"TeamHarbor",
     "--mode TDM --map Harbor --bots --max-players 8 --max-kills 20 --round-time 90 --seed 1",
     "kill limit|time",
     {kFeed, kStreak, kKillCam, "] Bot "}},
    {"FreeForAllHarbor",
     "--mode FFA --map Harbor --bots --max-players 6 --max-kills 10 --round-time 60 --seed 2",
     "kill limit|time",
     {kFeed, kStreak, kKillCam, "] Bot "}},
    {"DMHarbor",
     "--mode DM --map Harbor --round-time 60 --seed 3",
     "kill limit|time",
     {kFeed, kStreak, kKillCam}},
    {"CoverPoints",
     "--mode TDM --map HarborCP --bots --max-players 6 --max-kills 100 --round-time 60 --seed 4",
     "kill limit|time",
     {kFeed, kStreak, kKillCam, "] Kill feed: Player 1 has Domine the Base",
      "] Kill feed: Player 2 has Domine the Base"}},
    {"CaptureTheFlag",
     "--mode CTF --map HarborCTF --max-kills 3 --round-time 180 --seed 5",
     "captures|time",
     {kFeed, kStreak, kKillCam, "Obtained at the", "Has capture Flag"}},
    {"BombSites",
     "--mode TDM --map HarborBomb --bots --max-players 6 --max-kills 100 --round-time 180 --seed 6",
     "bomb exploded|bomb defused",
     {kFeed, kStreak, kKillCam, "] Bot ", "] Bomb armed at Site"}},
    {"GunRace",
     "--mode FFA --map HarborGR --bots --max-players 6 --round-time 180 --seed 7",
     "race won by Player [12]",
     {kFeed, kStreak, kKillCam, "] Bot "}},
};

class ModeRunTest : public ::testing::TestWithParam<ModeRun> {};

TEST_P(ModeRunTest, EndsForItsReasonAndExitsZero) {
    const ModeRun& run = GetParam();
    const auto start = std::chrono::steady_clock::now();
    // --seconds is only a backstop: a round that never ends exits 3.
    const kora::test::CommandRun r = RunCommand("timeout 300 " + std::string(KORA_EXE) +
                                                " --headless --fast --clients 2 --fight --wander " +
                                                run.args + " --seconds 600 --prefs :memory: 2>&1");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f s wall\n", run.name, wall);
    ASSERT_EQ(r.code, 0) << r.out;

    // Each client ends the round once, both for the same reason.
    const std::regex ended(R"(\] Round ended: (.+))");
    std::vector<std::string> reasons;
    for (std::sregex_iterator m(r.out.begin(), r.out.end(), ended), end; m != end; ++m)
        reasons.push_back((*m)[1]);
    ASSERT_EQ(reasons.size(), 2u) << r.out;
    EXPECT_EQ(reasons[0], reasons[1]) << r.out;
    EXPECT_TRUE(std::regex_match(reasons[0], std::regex(run.endReason))) << reasons[0] << "\n" << r.out;

    EXPECT_NE(r.out.find("Match job: 2 of 2 players back in the lobby"), std::string::npos) << r.out;
    for (const char* line : run.logged)
        EXPECT_GT(Count(r.out, line), 0u) << "no \"" << line << "\" in\n" << r.out;
    // A refused call or any other warning is a fault of the run (a capture refused on one client leaves the
    // clients disagreeing about the base).
    EXPECT_EQ(Count(r.out, "] [warning] "), 0u) << r.out;
}

INSTANTIATE_TEST_SUITE_P(AllModes, ModeRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<ModeRun>& info) { return info.param.name; });

}  // namespace
