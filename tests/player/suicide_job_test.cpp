// The main job's life cycle: every player takes its own life once and comes back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

TEST(SuicideJob, EachPlayerDiesOnceLogsTheSuicideAndRespawns) {
    const std::string command =
        std::string(KORA_EXE) +
        " --headless --fast --mode TDM --map Harbor --round-time 35 --clients 3 --seconds 150"
        " --seed 2 --suicide-at 5 --prefs :memory: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(Count(output, " died: "), 3u) << output;
    EXPECT_EQ(Count(output, "Kill feed: "), 3u + 3u) << "three join lines and three suicide lines";
    EXPECT_EQ(Count(output, "Has committed suicide"), 3u);
    EXPECT_EQ(Count(output, " respawned"), 3u);
    EXPECT_EQ(Count(output, "kills 0, deaths 1"), 3u);
    EXPECT_EQ(Count(output, "[error]"), 0u) << output;
    EXPECT_EQ(Count(output, "[warning]"), 0u) << output;
}

}  // namespace
