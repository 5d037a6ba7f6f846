// The customizer and class-editing scenes run headless in the game's executable.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/command_run.h"

namespace {

using kora::test::Count;

// Each scene runs in a process of its own, so the exit code and the complete log are checked too.
TEST(SceneJob, TheCustomizerAndClassScenesRunHeadlessAndExitZero) {
    for (const char* scene : {"Customizer", "ClassCustomize"}) {
        // The error stream is merged into the output so that the counts below see both.
        const std::string command = std::string(KORA_EXE) + " --headless --fast --fps 60 --scene " + scene +
                                    " --seconds 3 --prefs :memory: 2>&1";
        const kora::test::CommandRun run = kora::test::RunCommand(command);
        EXPECT_EQ(run.code, 0) << scene << "\n" << run.out;
        EXPECT_EQ(Count(run.out, std::string("Scene ") + scene + " open"), 1u) << run.out;
        // 3 seconds at 60 frames per second are 180 frames.
        EXPECT_EQ(Count(run.out, "Stopped after 180 frames"), 1u) << run.out;
        EXPECT_EQ(Count(run.out, "[error]"), 0u) << run.out;
        EXPECT_EQ(Count(run.out, "[warning]"), 0u) << run.out;
    }
}

}  // namespace
