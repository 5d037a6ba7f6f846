#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct KoraRun {
    int code = -1;
    std::string output;
};

KoraRun RunKora(const std::string& args) {
    KoraRun r;
    const std::string command = std::string(KORA_EXE) + " " + args + " --prefs :memory: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

TEST(MainJob, ThreeHeadlessPlayersPlayARoundAndReturnToTheLobby) {
    const KoraRun r = RunKora(
        "--headless --fast --mode TDM --map Harbor --round-time 35 --clients 3 --seconds 150 --seed 4");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "Player connected: "), 3u) << r.output;  // 2 seen by the first, 1 by the second
    EXPECT_EQ(Count(r.output, "Game sync by master, match state: "), 2u);
    EXPECT_EQ(Count(r.output, "Close room to prevent player join"), 1u);
    EXPECT_EQ(Count(r.output, "chose team Delta"), 2u);
    EXPECT_EQ(Count(r.output, "chose team Recon"), 1u);
    EXPECT_EQ(Count(r.output, "time 00:35, total 105, coins 0"), 3u);
    EXPECT_EQ(Count(r.output, "OnLeftRoom (local)"), 3u);
    EXPECT_EQ(Count(r.output, "Back in the lobby: "), 3u);
    EXPECT_NE(r.output.find("Match job: 3 of 3 players back in the lobby"), std::string::npos);
    EXPECT_EQ(Count(r.output, "[error]"), 0u) << r.output;
}

TEST(MainJob, WithoutAModeTheLobbyRunsForTheGivenTime) {
    const KoraRun r = RunKora("--headless --fast --seconds 3 --seed 1");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Scene MainMenu open"), std::string::npos);
    EXPECT_NE(r.output.find("Catalogue: 15 weapons, 2 maps"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Match job"), std::string::npos);
}

TEST(MainJob, AMatchThatCannotFinishInTimeFails) {
    const KoraRun r = RunKora("--headless --fast --mode TDM --round-time 600 --seconds 5 --seed 1");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("Match job: 0 of 1 players back in the lobby"), std::string::npos);
}

}  // namespace
