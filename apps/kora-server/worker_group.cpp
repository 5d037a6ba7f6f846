/*
 * Runs the room service on several threads, each with its own UDP host, all bound to one port.
 * Open checks the limits, binds the hosts and builds the service; Start launches a thread per
 * worker; Stop wakes and joins them. Each round a worker polls its host without the lock, ticks
 * the one service under the mutex, then delivers its queued sends after releasing it. A tick may
 * queue sends for other workers, which are woken through an eventfd if they sleep. Snapshot reads
 * the figures under the same mutex.
 */
#include "worker_group.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kora::server {

namespace {

// Hosts get half as many slots again as their share of peers.
constexpr double kSpreadHeadroom = 1.5;

// The port must be free to everyone, not only to sockets that share it: a plain bind proves it (and picks
// one for port 0) before the group binds with SO_REUSEPORT.
bool ProbePort(const std::string& bind, uint16_t& port, std::string& error) {
    // Built before port is overwritten, so the message shows the port that was asked for.
    const std::string where = "cannot bind UDP " + bind + ":" + std::to_string(port) + ": ";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_pton takes only dotted IPv4 addresses, so a host name such as localhost ends here.
    if (inet_pton(AF_INET, bind.c_str(), &address.sin_addr) != 1) {
        error = "cannot resolve bind address " + bind;
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = where + std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = where + std::strerror(errno);
        close(fd);
        return false;
    }
    socklen_t size = sizeof address;
    // Reads back the port the kernel chose when 0 was asked for. The caller needs the number, as
    // all hosts must bind the same one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    close(fd);
    return true;
}

class ServiceRelay final : public Relay {
  public:
    ServiceRelay(net::ServerTransport& transport, const net::ServiceOptions& options, net::LogSink log)
        : service_(transport, options, net::SteadyClock(), std::move(log)) {}
    void Tick() override { service_.Tick(); }
    size_t PeerCount() const override { return service_.PeerCount(); }
    net::ServiceStats Stats() const override { return service_.Stats(); }
    std::vector<size_t> RoomPlayerCounts() const override { return service_.RoomPlayerCounts(); }

  private:
    net::Service service_;
};

}  // namespace

size_t WorkerGroup::MaxPeersFor(size_t threads) {
    // Divides by the headroom because clients do not spread evenly: the hosts together must have
    // 1.5 slots for each allowed peer.
    return static_cast<size_t>(static_cast<double>(threads * net::kMaxPeersPerHost) / kSpreadHeadroom);
}

WorkerGroup::~WorkerGroup() {
    // The workers use the hosts, the service and the wake descriptors, so they must be joined
    // before any of these goes.
    Stop();
    // Hosts go before the service; their destructors tell every peer the server stopped.
    for (auto& w : workers_)
        w.host.reset();
    service_.reset();
    for (auto& w : workers_)
        if (w.wake >= 0) close(w.wake);
}

bool WorkerGroup::Open(const WorkerGroupOptions& options, std::string& error) {
    const size_t n = std::max<size_t>(1, options.threads);
    const size_t total = options.transport.maxPeers;
    // Headroom matters only with several workers. A single host receives every peer, so the next
    // check compares the total with its plain limit.
    if (total > MaxPeersFor(n) && n > 1) {
        const auto need = static_cast<size_t>(std::ceil(static_cast<double>(total) * kSpreadHeadroom /
                                                        static_cast<double>(net::kMaxPeersPerHost)));
        error = "--max-peers " + std::to_string(total) + " needs --threads " + std::to_string(need) +
                " or more: one worker's UDP host holds at most " + std::to_string(net::kMaxPeersPerHost) +
                " peers, and clients spread over the workers unevenly";
        return false;
    }
    if (n == 1 && total > net::kMaxPeersPerHost) {
        error = "--max-peers " + std::to_string(total) +
                " needs more than one thread: one UDP host holds at most " +
                std::to_string(net::kMaxPeersPerHost) + " peers";
        return false;
    }
    uint16_t port = options.transport.port;
    // A single worker skips the probe and passes the port on as given, even 0; port_ is read back
    // from its host below.
    if (n > 1 && !ProbePort(options.transport.bind, port, error)) return false;
    workers_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        net::EnetServerOptions o = options.transport;
        if (n > 1) {
            o.sharePort = true;
            o.port = port;
            // With 4000 peers on 4 workers each host gets 4000 / 4 * 1.5 + 16 = 1516 slots, unless
            // the per-host limit is lower. The hosts together hold more than the total, so the
            // service is given the real limit further down.
            o.maxPeers = std::min(net::kMaxPeersPerHost,
                                  static_cast<size_t>(static_cast<double>(total) / n * kSpreadHeadroom) + 16);
        }
        // Start and stride keep ids unique across hosts and let SharedTransport::WorkerOf find the
        // owner. With 4 workers, index 2 hands out 3, 7, 11, and (7 - 1) % 4 is 2 again.
        o.firstPeerId = static_cast<net::PeerId>(i + 1);
        o.peerIdStride = static_cast<net::PeerId>(n);
        workers_[i].host = net::CreateEnetServer(o, error);
        // Hosts made so far stay in workers_, and the destructor releases them.
        if (!workers_[i].host) return false;
        workers_[i].wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (workers_[i].wake < 0) {
            error = std::string("cannot create a worker's wake-up descriptor: ") + std::strerror(errno);
            return false;
        }
    }
    port_ = net::EnetServerPort(*workers_[0].host);
    shared_ = std::make_unique<SharedTransport>(n);
    net::ServiceOptions service = options.service;
    service.maxPeers = total;
    // A relay from the options replaces the room service altogether, and the service options are
    // then not used.
    service_ = options.relay ? options.relay(*shared_)
                             : std::make_unique<ServiceRelay>(*shared_, service, options.log);
    return true;
}

void WorkerGroup::Start() {
    for (size_t i = 0; i < workers_.size(); ++i)
        workers_[i].thread = std::thread([this, i] { Run(i); });
}

void WorkerGroup::Stop() {
    stop_ = true;
    for (auto& w : workers_) {
        // Skips workers that never started or are already joined, so the destructor can call Stop
        // again after an explicit one.
        if (!w.thread.joinable()) continue;
        // Without this a worker could sleep out its poll, up to 250 ms, before it sees stop_.
        Wake(w.wake);
        w.thread.join();
    }
}

void WorkerGroup::Wake(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

void WorkerGroup::Run(size_t index) {
    using Steady = std::chrono::steady_clock;
    Worker& me = workers_[index];
    std::vector<net::TransportEvent> incoming;
    Outbox out;
    std::vector<size_t> wake;
    double lastBusy = 0.0;  // counted at the next tick, which holds the lock anyway
    std::vector<pollfd> waitOn;
    for (int fd : me.host->Handles())
        waitOn.push_back(pollfd{fd, POLLIN, 0});
    waitOn.push_back(pollfd{me.wake, POLLIN, 0});
    while (!stop_.load(std::memory_order_relaxed)) {
        const auto start = Steady::now();
        incoming.clear();
        me.host->Poll(incoming);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Started once the lock is held, so the tick histogram leaves out the wait for other
            // workers. The busy time, counted from start, includes it.
            const auto tickStart = Steady::now();
            shared_->Begin(index, incoming, *me.host);
            service_->Tick();
            shared_->Take(index, out);
            // Cleared under the lock, right after the outbox was taken, so a later tick that
            // queues for this worker sets it again and no send is forgotten.
            me.queued->store(false);
            const auto woken = shared_->Woken();
            wake.assign(woken.begin(), woken.end());
            for (size_t w : wake)
                workers_[w].queued->store(true);
            shared_->SetWireBytes(index, me.host->BytesSent(), me.host->BytesReceived());
            // A copy for Snapshot, which can then read the counters under the lock without
            // touching a host that belongs to this thread.
            me.counters = net::EnetServerCounters(*me.host);
            peers_.store(service_->PeerCount(), std::memory_order_relaxed);
            me.busySeconds += lastBusy;
            ticks_.Add(std::chrono::duration<double>(Steady::now() - tickStart).count());
        }
        // Done after the lock is released, so a woken worker does not run straight into it. One
        // that is awake needs no write, since it checks queued before it sleeps.
        for (size_t w : wake)
            if (workers_[w].sleeping->load()) Wake(workers_[w].wake);
        out.DeliverTo(*me.host);
        me.host->Flush();
        lastBusy = std::chrono::duration<double>(Steady::now() - start).count();
        // ENet resends and pings from inside its service call, so a worker with peers wakes often enough for
        // their timers; one without them wakes for traffic, queued sends and the stop.
        for (auto& p : waitOn)
            p.revents = 0;
        const int idleMs = me.counters.connected > 0 ? 5 : 250;
        // Set before queued is read, while the other side sets queued before it reads sleeping.
        // Whatever the timing, at least one of them sees the other's store, so a send cannot be
        // left waiting for the full timeout.
        me.sleeping->store(true);
        if (!me.queued->load() && poll(waitOn.data(), waitOn.size(), idleMs) > 0 &&
            (waitOn.back().revents & POLLIN)) {
            uint64_t count = 0;
            // Reading resets the eventfd to zero, however many wake-ups were written. Left unread,
            // it would make every later poll return at once.
            [[maybe_unused]] const ssize_t got = read(me.wake, &count, sizeof count);
        }
        me.sleeping->store(false);
    }
}

void WorkerGroup::Snapshot(MetricsInput& into) {
    std::lock_guard<std::mutex> lock(mutex_);
    into.service = service_->Stats();
    into.roomPlayers = service_->RoomPlayerCounts();
    // Reset because the loop adds to it; the caller passes the same object each time, and old sums
    // would pile up.
    into.transport = {};
    into.workerBusy.clear();
    for (const auto& w : workers_) {
        into.transport.connectsIgnored += w.counters.connectsIgnored;
        into.transport.handshakesTimedOut += w.counters.handshakesTimedOut;
        into.transport.queueOverflows += w.counters.queueOverflows;
        into.workerBusy.push_back(w.busySeconds);
    }
    into.wireBytesSent = shared_->BytesSent();
    into.wireBytesReceived = shared_->BytesReceived();
    into.ticks = ticks_;
}

}  // namespace kora::server
