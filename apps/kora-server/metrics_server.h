#pragma once
// Serves /metrics and /healthz over HTTP on a thread of its own. The service is not thread-safe, so the
// main loop publishes a rendered snapshot and the HTTP thread only ever reads that.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace kora::server {

class MetricsServer {
  public:
    MetricsServer();
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // "HOST:PORT" (port 0 picks a free one). False with the cause in error.
    bool Start(const std::string& address, std::string& error);
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    void Publish(std::string text, bool accepting);

  private:
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::mutex mutex_;
    std::string text_;
    std::atomic<bool> accepting_{true};
    std::string host_;
    int port_ = 0;
};

}  // namespace kora::server
