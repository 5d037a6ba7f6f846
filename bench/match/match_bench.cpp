// kora-bench-match: one scripted player (the wander driver) and bots filling a room of 16 seats, team
// deathmatch on Harbor, headless on one core, one whole match from the lobby back to the lobby. Prints the
// simulated seconds per wall second and the peak memory per client runtime (peak resident memory less that of
// a lobby that ran one frame), each beside its goal. A second run adds three clients, so twelve bots remain.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    bool ok = false;
    double wall = 0;       // seconds
    double simulated = 0;  // seconds of game time the run reported
    double peakMb = 0;
};

// Runs kora with `args` on the first core this process may use; its output goes to `logPath`.
Result Play(const std::vector<std::string>& args, const std::string& logPath) {
    Result r;
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);  // the child must not print this process's buffered lines again
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (!CPU_ISSET(cpu, &allowed)) continue;
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof(one), &one);
                break;
            }
        }
        if (std::FILE* out = std::freopen(logPath.c_str(), "w", stdout)) (void)out;
        if (std::FILE* err = std::freopen("/dev/null", "w", stderr)) (void)err;
        std::vector<char*> argv;
        std::string exe = KORA_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    std::smatch m;
    const std::string all = text.str();
    if (std::regex_search(all, m, std::regex(R"(\(([0-9.]+) s game time)"))) r.simulated = std::stod(m[1]);
    return r;
}

void Report(const char* what, int clients, const Result& run, const Result& lobby) {
    if (!run.ok) {
        std::printf("%s: the match did not finish (see the log under /tmp)\n", what);
        return;
    }
    const double speed = run.wall > 0 ? run.simulated / run.wall : 0;
    const double perRuntime = (run.peakMb - lobby.peakMb) / clients;
    std::printf("%s: %.1f s simulated in %.2f s: %.0fx real time (goal >= 500x)\n", what, run.simulated,
                run.wall, speed);
    std::printf(
        "%s: peak memory %.1f MB, lobby baseline %.1f MB: %.1f MB per client runtime (goal <= 64 MB)\n", what,
        run.peakMb, lobby.peakMb, perRuntime);
}

}  // namespace

int main() {
    const std::string dir = "/tmp/kora-bench-match-" + std::to_string(getpid());
    const Result lobby = Play({"--headless", "--fast", "--seconds", "0.01"}, dir + "-lobby.log");
    auto match = [&](int clients) {
        return Play(
            {"--headless", "--fast", "--mode", "TDM", "--map", "Harbor", "--round-time", "120", "--clients",
             std::to_string(clients), "--bots", "--max-players", "16", "--wander", "--seed", "7"},
            dir + "-" + std::to_string(clients) + ".log");
    };
    const Result one = match(1);
    Report("1 player, 15 bots", 1, one, lobby);
    const Result four = match(4);
    Report("4 players, 12 bots", 4, four, lobby);
    std::remove((dir + "-lobby.log").c_str());
    if (one.ok) std::remove((dir + "-1.log").c_str());
    if (four.ok) std::remove((dir + "-4.log").c_str());
    return one.ok && four.ok ? 0 : 1;
}
