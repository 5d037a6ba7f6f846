/*
 * Spawns the server with its standard output on a pipe, reads that pipe line by line until the
 * port is announced, and later signals and reaps the child. ReadLine serves both the start and the
 * stop: it splits the stream through pending_, while output_ keeps the whole text. A positive pid_
 * marks a child still to be reaped.
 */
#include "platform/net/server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace kora::net {

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Stop(SIGKILL);
}

bool ServerProcess::Start(const std::string& executable, const std::vector<std::string>& args,
                          double waitSeconds, uint16_t port) {
    output_.clear();
    pending_.clear();
    error_.clear();
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return false;
    }
    std::vector<std::string> argv = {executable, "--bind", "127.0.0.1", "--port", std::to_string(port)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer to the strings in argv, so argv must not change between here and the
    // spawn.
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int rc = posix_spawn(&pid_, executable.c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the pipe would never report end of file after the
    // child exits.
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
        pid_ = -1;
        error_ = "cannot start " + executable;
        return false;
    }
    std::string line;
    while (ReadLine(line, waitSeconds)) {
        const std::string marker = "listening on 127.0.0.1:";
        const auto at = line.find(marker);
        if (at != std::string::npos) {
            port_ = static_cast<uint16_t>(std::stoi(line.substr(at + marker.size())));
            return true;
        }
    }
    error_ = "no listening line from " + executable + "; output: " + output_;
    return false;
}

bool ServerProcess::ReadLine(std::string& line, double waitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (true) {
        // Lines already buffered are handed out before the deadline is looked at, as one read can
        // bring in several.
        const auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        // At end of file a last line without a newline isn't returned, but its text is already in
        // output_.
        if (n <= 0) return false;
        output_.append(buf, static_cast<size_t>(n));
        pending_.append(buf, static_cast<size_t>(n));
    }
}

int ServerProcess::Stop(int signal) {
    // Makes a repeated call harmless, since pid_ is reset after the child is reaped.
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    // Drain the output until the pipe closes, then reap.
    std::string line;
    // Draining comes before waitpid because a child blocked on a full pipe could not exit.
    while (ReadLine(line, 10.0)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    // A child ended by a signal, such as the destructor's SIGKILL, has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kora::net
