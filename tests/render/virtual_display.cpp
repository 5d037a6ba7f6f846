#include "virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace kora::test {

namespace {

pid_t g_server = -1;

void StopServer() {
    if (g_server <= 0) return;
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    g_server = -1;
}

bool FindXvfb(std::string& path) {
    const char* env = std::getenv("PATH");
    std::string dirs = env != nullptr ? env : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::string StartServer() {
    std::string xvfb;
    if (!FindXvfb(xvfb)) return "Xvfb is not installed (scripts/install-deps.sh installs it)";
    int fds[2];
    if (pipe(fds) != 0) return "no pipe for Xvfb";
    const pid_t pid = fork();
    if (pid < 0) return "cannot fork Xvfb";
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        // -noreset: a server that resets when its last client leaves refuses the next window meanwhile.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
              "tcp", "-noreset", "+extension", "GLX", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    g_server = pid;
    std::atexit(StopServer);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 10000) <= 0) break;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        StopServer();
        return "Xvfb did not start";
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return {};
}

}  // namespace

bool VirtualDisplay::Start(std::string* why) {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] { failure = StartServer(); });
    if (!failure.empty() && why != nullptr) *why = failure;
    return failure.empty();
}

}  // namespace kora::test

// The system's GL driver and D-Bus keep allocations that SDL cannot free, and the driver is unloaded before
// a leak report could name it: under the sanitizers the window tests and the benchmark check memory errors
// but not leaks.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
