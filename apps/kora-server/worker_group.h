#pragma once
// The server's workers: one thread, ENet host and UDP socket each, all on the one listening port (the
// kernel keeps every client address on one socket), around the one service. A worker reads and writes its
// own socket, runs ENet's protocol for its peers and delivers what the service queued for them without the
// lock; it takes the lock only to hand its events to the service. See docs/server.md for why.

#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "metrics.h"
#include "platform/net/enet_transport.h"
#include "platform/net/service.h"
#include "shared_transport.h"

namespace kora::server {

// What the workers drive: the room service, or for comparison a bare forwarder.
class Relay {
  public:
    virtual ~Relay() = default;
    // Handles what the transport's Poll gives and queues the answers.
    virtual void Tick() = 0;
    virtual size_t PeerCount() const = 0;
    virtual net::ServiceStats Stats() const = 0;
    virtual std::vector<size_t> RoomPlayerCounts() const = 0;
};

struct WorkerGroupOptions {
    net::EnetServerOptions transport;  // maxPeers: the whole server's
    size_t threads = 1;
    net::ServiceOptions service;
    net::LogSink log;
    // Makes the relay on the workers' shared transport; empty: the room service.
    std::function<std::unique_ptr<Relay>(net::ServerTransport&)> relay;
};

class WorkerGroup {
  public:
    WorkerGroup() = default;
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;
    ~WorkerGroup();

    // Binds every worker's socket; false with the cause in error.
    bool Open(const WorkerGroupOptions& options, std::string& error);
    void Start();
    // Stops and joins the workers; the figures stay readable. Peers are told when the group is destroyed.
    void Stop();
    uint16_t port() const { return port_; }
    size_t threads() const { return workers_.size(); }
    // The figures of the service, the hosts and the workers' loops.
    void Snapshot(MetricsInput& into);
    size_t PeerCount() const { return peers_.load(std::memory_order_relaxed); }

    // Peers a server of `threads` workers can hold: hosts are sized with room for the kernel's uneven
    // spread of clients over the sockets.
    static size_t MaxPeersFor(size_t threads);

  private:
    struct Worker {
        std::unique_ptr<net::ServerTransport> host;
        int wake = -1;  // eventfd: another worker queued sends for this one, or the group stops
        std::thread thread;
        double busySeconds = 0.0;  // under the lock
        // Another worker queued sends for this one since it last took them; it is about to wait or waits.
        // Together they let a busy worker go without wake-ups (no lost ones: both are sequentially
        // consistent).
        std::unique_ptr<std::atomic<bool>> queued = std::make_unique<std::atomic<bool>>(false);
        std::unique_ptr<std::atomic<bool>> sleeping = std::make_unique<std::atomic<bool>>(false);
        net::EnetServerStats counters;
    };
    void Run(size_t index);
    static void Wake(int fd);

    std::vector<Worker> workers_;
    std::unique_ptr<SharedTransport> shared_;
    std::unique_ptr<Relay> service_;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> peers_{0};
    TickTimes ticks_;  // under the lock
    uint16_t port_ = 0;
};

}  // namespace kora::server
