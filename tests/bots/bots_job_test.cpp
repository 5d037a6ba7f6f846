// The main job with bots, as `make run` plays it: the bots fill the free seats, fight, die and come back, and
// the final scoreboard lists them beside the players.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct KoraRun {
    int code = -1;
    std::string out;
};

KoraRun Kora(const std::string& args) {
    KoraRun r;
    const std::string command =
        "timeout 120 " + std::string(KORA_EXE) + " --headless --prefs :memory: " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.out.append(buffer, n);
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

TEST(BotsJob, BotsFillTheFreeSeatsFightAndShowOnTheFinalScoreboard) {
    const KoraRun r =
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
    const KoraRun ctf = Kora("--fast --mode CTF --bots");
    EXPECT_EQ(ctf.code, 2);
    EXPECT_NE(ctf.out.find("--bots needs --mode TDM or --mode FFA"), std::string::npos) << ctf.out;
    const KoraRun seats = Kora("--fast --mode TDM --clients 4 --max-players 2");
    EXPECT_EQ(seats.code, 2);
    EXPECT_NE(seats.out.find("--max-players seats fewer players than --clients"), std::string::npos) << seats.out;
}

}  // namespace
