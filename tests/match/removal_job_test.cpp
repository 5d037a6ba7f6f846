// The game's executable taking one player out of a headless match: the idle check (--idle) and a room vote
// (--vote-kick), each through that player's lobby notice, and the command lines refused.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/common/command_run.h"

namespace {

using kora::test::Count;

// Standard output and standard error together, in the order written.
kora::test::CommandRun Kora(const std::string& args) {
    // The round lengths passed in args go up to 90 s, yet timeout ends the process after 60 s of
    // real time, so these runs depend on --fast. A hung run is killed and fails the exit code
    // check instead of blocking the suite.
    return kora::test::RunCommand("timeout 60 " + std::string(KORA_EXE) +
                                  " --headless --fast --mode TDM --map Harbor --prefs :memory: " + args +
                                  " 2>&1");
}

// What the player taken out sees, in order, and that the others play the round out.
void ExpectTakenOut(const std::string& out, const std::string& player, const std::string& notice) {
    // This offset anchors the order checks below, which compare positions in the merged output.
    const size_t left = out.find(player + " sees the lobby notice: " + notice);
    ASSERT_NE(left, std::string::npos) << out;
    // The prefix is counted without a player name, so a notice shown to anyone else also fails
    // here.
    EXPECT_EQ(Count(out, "sees the lobby notice: "), 1u) << out;
    // A missing lobby line makes find return npos, the largest size_t. That passes here but fails
    // the next comparison, since npos is less than no offset.
    EXPECT_LT(left, out.find("Back in the lobby: " + player)) << out;
    EXPECT_LT(out.find("Back in the lobby: " + player), out.find("Standings seen by Player 1")) << out;
    // The 2 here, like the 3 of 3 and the two standings below, fits runs with --clients 3 only;
    // another client count needs other figures.
    EXPECT_EQ(Count(out, "Player disconnected: " + player), 2u) << out;
    EXPECT_NE(out.find("Match job: 3 of 3 players back in the lobby"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "Standings seen by "), 2u) << "the others play the round out\n" << out;
}

// The option counts from zero, so --idle 2 picks Player 3. The 90 s round leaves room for the 60 s
// limit to run out before the round does.
TEST(RemovalJob, AnIdlePlayerIsWarnedForItsLastTenSecondsAndLandsInTheLobbyWithTheIdleMark) {
    // The catalogue's limit is 60 s and its check is off: --idle switches it on.
    const auto r = Kora("--round-time 90 --clients 3 --idle 2");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Count(r.out, "The idle check is on: a player without input leaves the match after 60 s"), 1u);
    EXPECT_EQ(Count(r.out, "Player 3 stops all input"), 1u) << r.out;
    // It gives nothing once spawned: no chat, no drop.
    EXPECT_EQ(Count(r.out, "hello from Player 3"), 0u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 3 calls a kit drop"), 0u) << r.out;
    // Together with the zero above, a total of 2 leaves both calls to Players 1 and 2.
    EXPECT_EQ(Count(r.out, " calls a kit drop"), 2u) << r.out;
    std::smatch warning;
    // This must be an ASSERT: without a match warning[1] is empty and std::stod would throw. The
    // match also points into r.out, which has to outlive it.
    ASSERT_TRUE(std::regex_search(
        r.out, warning,
        std::regex(R"(Player 3 sees the idle warning: You are AFK, you will be kicked in: (\d+\.\d\d)\n)")))
        << r.out;
    // The first warning must fall just inside the window: 9.98 passes, 9.50 and 10.01 do not.
    EXPECT_GT(std::stod(warning[1]), 9.5) << "shown from the last 10 s on";
    EXPECT_LE(std::stod(warning[1]), 10.0);
    EXPECT_EQ(Count(r.out, "sees the idle warning"), 1u) << "the others keep touching the screen\n" << r.out;
    EXPECT_EQ(Count(r.out, "was idle for 60 s: leaving the match"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 3 left the match by the idle check, with the idle mark"), 1u) << r.out;
    ExpectTakenOut(r.out, "Player 3", "YOU WERE KICKED FOR BEING IDLE.");
}

// A vote does not wait for the 60 s idle limit, so a 35 s round is long enough here.
TEST(RemovalJob, TheRoomVotesAPlayerOutThroughTheScoreboardAndTheVoteKey) {
    const auto r = Kora("--round-time 35 --clients 3 --vote-kick 2");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Count(r.out, "Player 1 holds the scoreboard key and taps the row of Player 3"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 1 taps VOTE KICK on Player 3"), 1u) << r.out;
    // Both voters are needed with three players; the target cannot vote.
    EXPECT_EQ(Count(r.out, "Player 1 votes yes on Player 3 (F1)"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 2 votes yes on Player 3 (F1)"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 3 votes"), 0u) << r.out;
    // No player name precedes this text, so the count covers all three windows, the target's
    // included.
    EXPECT_EQ(Count(r.out, "sees the vote window: VOTE BY: Player 1, KICK 'Player 3'?"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 1 sees the vote window: Player 3 HAS BEEN KICKED!"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "Player 2 sees the vote window: Player 3 HAS BEEN KICKED!"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "[kora3] [info] Kicked from the room by the master"), 1u) << r.out;
    // This is the same "Kick" value that the room menu tests read back from PlayerPrefs after a
    // master's kick.
    EXPECT_EQ(Count(r.out, "Player 3 was kicked from the match: \"Kick\" = 1"), 1u) << r.out;
    ExpectTakenOut(r.out, "Player 3", "YOU WERE KICKED FROM THE LAST MATCH.");
}

// A 35 s round can never hold 60 s without input, so the removal cannot happen. Exit code 1 marks
// a match that ran and failed, as against 2 for a refused command line.
TEST(RemovalJob, ARoundThatEndsFirstFailsTheRunSayingWhy) {
    const auto r = Kora("--round-time 35 --clients 2 --idle 1");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(
        r.out.find(
            "--idle 1: the round ended before the idle check sent Player 2 to the lobby; it needs "
            "60 s without input in one life (a death starts the count again), so give a longer --round-time"),
        std::string::npos)
        << r.out;
}

TEST(RemovalJob, CommandLinesThatNameNoPlayerToTakeOutAreRefused) {
    struct Case {
        const char* args;
        const char* says;
    };
    // The accepted range is 1 to clients minus 1: index 0, Player 1, is refused, and 4 clients
    // give 1 to 3. With too few clients the reason names the needed count instead of a range. The
    // -2 case checks only that the message mentions the option.
    const Case cases[] = {
        {"--clients 2 --vote-kick 1", "--vote-kick needs --clients 3 or more"},
        {"--clients 3 --vote-kick 0", "--vote-kick 0 names no player it may take out: give 1 to 2"},
        {"--clients 3 --vote-kick 3", "--vote-kick 3 names no player it may take out: give 1 to 2"},
        {"--clients 3 --idle 0", "--idle 0 names no player it may take out: give 1 to 2"},
        {"--clients 4 --idle 7", "--idle 7 names no player it may take out: give 1 to 3"},
        {"--clients 1 --idle 1", "--idle needs --clients 2 or more"},
        {"--clients 3 --idle 1 --vote-kick 2", "--idle and --vote-kick each take a player out of the match"},
        {"--clients 3 --idle -2", "--idle"},
    };
    for (const Case& c : cases) {
        // The order of the redirections matters: standard error is first sent to the captured
        // output, then standard output alone is discarded. Swapped, both would be lost and r.out
        // would be empty.
        const auto r = kora::test::RunCommand("timeout 60 " + std::string(KORA_EXE) +
                                              " --headless --fast --mode TDM --prefs :memory: " + c.args +
                                              " 2>&1 >/dev/null");
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": the reason goes to standard error\n"
                                                         << r.out;
    }
    // The Kora helper cannot serve here because it always passes --mode, and this case needs a
    // command line without it.
    const auto lobby =
        kora::test::RunCommand("timeout 60 " + std::string(KORA_EXE) +
                               " --headless --fast --seconds 1 --prefs :memory: --idle 1 2>&1");
    EXPECT_EQ(lobby.code, 2);
    EXPECT_NE(lobby.out.find("--idle needs --mode"), std::string::npos) << lobby.out;
}

}  // namespace
