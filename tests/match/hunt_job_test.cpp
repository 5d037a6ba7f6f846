// The main job with scripted players (--fight --wander): they hunt each other along the navmesh, kill, die
// and respawn, and a --fast run repeats for a seed.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include "tests/common/command_run.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using kora::test::CommandRun;

// Standard output and error of a headless run.
CommandRun RunKora(const std::string& args) {
    return kora::test::RunCommand("timeout 120 " + std::string(KORA_EXE) + " --headless " + args +
                                  " --prefs :memory: 2>&1");
}

struct Kill {
    std::string killer, weapon, victim;
    size_t at;  // offset of the line in the output
    bool operator==(const Kill& o) const {
        return killer == o.killer && weapon == o.weapon && victim == o.victim;
    }
};

// The kill-feed lines ("Kill feed: ..."), or with `deaths` the victims' own lines ("... died: ..."), in the
// order they were logged.
std::vector<Kill> Kills(const std::string& out, bool deaths = false) {
    static const std::regex feed(R"(\[info\] Kill feed: (.+) (?:Killed|HeadShot!) \[(.+)\] (.+))");
    static const std::regex died(R"(\[info\] (.+) died: (.+) \[(.+)\])");
    std::vector<Kill> kills;
    for (std::sregex_iterator m(out.begin(), out.end(), deaths ? died : feed), end; m != end; ++m) {
        const size_t at = static_cast<size_t>(m->position());
        kills.push_back(deaths ? Kill{(*m)[2], (*m)[3], (*m)[1], at} : Kill{(*m)[1], (*m)[2], (*m)[3], at});
    }
    return kills;
}

std::vector<Kill> Of(const std::vector<Kill>& kills, const std::string& victim) {
    std::vector<Kill> of;
    for (const Kill& k : kills)
        if (k.victim == victim) of.push_back(k);
    return of;
}

std::vector<int> Walked(const std::string& out) {
    static const std::regex line(R"(\): kills \d+, deaths \d+, .*, walked (\d+) m)");
    std::vector<int> metres;
    for (std::sregex_iterator m(out.begin(), out.end(), line), end; m != end; ++m)
        metres.push_back(std::stoi((*m)[1]));
    return metres;
}

TEST(HuntJob, FourPlayersHuntEachOtherThroughASixtySecondTeamMatchAndRepeatForASeed) {
    const char* args =
        "--fast --mode TDM --map Harbor --round-time 60 --clients 4 --fight --wander --seconds 200 --seed 1";
    const CommandRun a = RunKora(args);
    ASSERT_EQ(a.code, 0) << a.out;

    std::smatch score;
    ASSERT_TRUE(std::regex_search(a.out, score, std::regex(R"(Match over: .*, Delta (\d+) : (\d+) Recon)")))
        << a.out;
    EXPECT_GT(std::stoi(score[1]), 0) << a.out;
    EXPECT_GT(std::stoi(score[2]), 0) << a.out;

    // Each kill is the victim's death on its own client (the two lines come from different clients in one
    // frame, in either order), and a respawn follows each death unless the round ended first.
    const std::vector<Kill> kills = Kills(a.out);
    ASSERT_GE(kills.size(), 2u) << a.out;
    const std::vector<Kill> deaths = Kills(a.out, true);
    for (const Kill& k : kills) {
        SCOPED_TRACE(k.killer + " killed " + k.victim);
        const std::vector<Kill> died = Of(deaths, k.victim);
        EXPECT_EQ(died, Of(kills, k.victim)) << a.out;
        for (size_t i = 0; i + 1 < died.size(); ++i)
            EXPECT_LT(a.out.find(k.victim + " respawned", died[i].at), died[i + 1].at)
                << "died again without a respawn";
    }
    size_t respawns = 0;
    for (size_t at = a.out.find(" respawned"); at != std::string::npos; at = a.out.find(" respawned", at + 1))
        ++respawns;
    EXPECT_GE(respawns + 4, deaths.size()) << "only a player's last death may go without a respawn";

    const std::vector<int> walked = Walked(a.out);
    ASSERT_EQ(walked.size(), 4u) << a.out;
    for (int m : walked)
        EXPECT_GE(m, 20) << a.out;
    // Each player's own figures at the round end.
    const std::regex figures(R"(: walked \d+ m, \d+ shots, \d+ hits, \d+ kills, \d+ deaths)");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(a.out.begin(), a.out.end(), figures), std::sregex_iterator()), 4)
        << a.out;
    // Each player taps the kit button once after its first spawn; each drop lands (on every client, under
    // one name).
    const std::regex calls(R"(\[info\] (.+) calls a kit drop)");
    EXPECT_EQ(std::distance(std::sregex_iterator(a.out.begin(), a.out.end(), calls), std::sregex_iterator()),
              4)
        << a.out;
    static const std::regex landed(R"(\[info\] Dropped kit (\S+) landed at)");
    std::vector<std::string> drops;
    for (std::sregex_iterator m(a.out.begin(), a.out.end(), landed), end; m != end; ++m)
        if (std::find(drops.begin(), drops.end(), (*m)[1]) == drops.end()) drops.push_back((*m)[1]);
    EXPECT_EQ(drops.size(), 4u) << a.out;

    const CommandRun b = RunKora(args);
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_EQ(Kills(b.out), kills) << "one seed, one match";
    EXPECT_EQ(Walked(b.out), walked);
}

// In a free-for-all everyone is an enemy: kills happen among players who all share the team "All".
TEST(HuntJob, InAFreeForAllEveryoneIsHunted) {
    const CommandRun r = RunKora(
        "--fast --mode FFA --map Harbor --round-time 30 --clients 3 --fight --wander --seconds 150 --seed 2");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<Kill> kills = Kills(r.out);
    EXPECT_GE(kills.size(), 2u) << r.out;
    std::vector<std::string> killers;
    for (const Kill& k : kills)
        if (std::find(killers.begin(), killers.end(), k.killer) == killers.end()) killers.push_back(k.killer);
    EXPECT_GE(killers.size(), 2u) << "more than one player finds a target\n" << r.out;
}

}  // namespace
