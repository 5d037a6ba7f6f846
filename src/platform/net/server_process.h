#pragma once
// Runs kora-server as a child process (tests and benchmarks): starts it on a free port, reads the port from
// its listening line, stops it with a signal and keeps its output.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kora::net {

class ServerProcess {
  public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `executable --bind 127.0.0.1 --port <port> args...` (0: a free port) and waits (up to
    // `waitSeconds`) for its listening line. False with the reason in error().
    bool Start(const std::string& executable, const std::vector<std::string>& args = {},
               double waitSeconds = 10.0, uint16_t port = 0);
    // Sends SIGTERM (or `signal`), waits for the exit and collects the rest of the output. Returns the exit
    // code, or -1 when the process did not exit normally.
    int Stop(int signal = 15);

    uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    const std::string& error() const { return error_; }

  private:
    bool ReadLine(std::string& line, double waitSeconds);

    pid_t pid_ = -1;
    int out_ = -1;
    uint16_t port_ = 0;
    std::string output_;
    std::string pending_;
    std::string error_;
};

}  // namespace kora::net
