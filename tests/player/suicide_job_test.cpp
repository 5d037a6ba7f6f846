// The main job's life cycle: every player takes its own life once and comes back.
#include <gtest/gtest.h>

#include "tests/common/command_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

using kora::test::Count;

// Runs the game executable headless with three clients and counts phrases in its output, into
// which the shell also folds stderr. With one suicide per client each event must appear exactly
// three times, so a missed death and a repeated one both fail. A suicide counts as a death but
// earns no kill.
TEST(SuicideJob, EachPlayerDiesOnceLogsTheSuicideAndRespawns) {
    const std::string command =
        std::string(KORA_EXE) +
        " --headless --fast --mode TDM --map Harbor --round-time 35 --clients 3 --seconds 150"
        " --seed 2 --suicide-at 5 --prefs :memory: 2>&1";
    const kora::test::CommandRun run = kora::test::RunCommand(command);
    const std::string& output = run.out;
    ASSERT_EQ(run.code, 0) << output;
    EXPECT_EQ(Count(output, " died: "), 3u) << output;
    EXPECT_EQ(Count(output, "Kill feed: "), 3u + 3u) << "three join lines and three suicide lines";
    EXPECT_EQ(Count(output, "Has committed suicide"), 3u);
    EXPECT_EQ(Count(output, " respawned"), 3u);
    EXPECT_EQ(Count(output, "kills 0, deaths 1"), 3u);
    EXPECT_EQ(Count(output, "[error]"), 0u) << output;
    EXPECT_EQ(Count(output, "[warning]"), 0u) << output;
}

}  // namespace
