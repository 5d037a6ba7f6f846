// kora-server: the room service on UDP. One line when listening, one per join and leave, a summary on exit.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "metrics.h"
#include "metrics_server.h"
#include "platform/net/enet_transport.h"
#include "platform/net/service.h"
#include "worker_group.h"

namespace {

// The switch has no default label, so a compiler can warn when a LogLevel value is left out. The
// "?" after it covers a value outside the enum.
const char* LevelName(kora::net::LogLevel level) {
    switch (level) {
        case kora::net::LogLevel::Debug:
            return "debug";
        case kora::net::LogLevel::Info:
            return "info";
        case kora::net::LogLevel::Warning:
            return "warning";
        case kora::net::LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kora-server: the room service"};
    // Loopback by default, so only clients on the same machine reach the server until --bind names
    // another address.
    std::string bind = "127.0.0.1";
    uint16_t port = 5055;
    size_t maxPeers = 4000;
    std::string appId;
    bool verbose = false;
    bool quiet = false;
    double idleTimeout = 30.0;
    size_t sendQueueKiB = 4096;
    size_t halfOpenPerAddress = 64;
    std::string metrics;
    // hardware_concurrency() may return 0 when the count is unknown, and the clamp turns that into
    // 1. A machine with 16 hardware threads gets 8 workers by default, while --threads accepts up
    // to 64.
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    app.set_version_flag("--version", std::string("kora-server ") + KORA_VERSION);
    app.add_option("--bind", bind, "address to listen on");
    app.add_option("--port", port, "UDP port (0 picks a free one)");
    app.add_option("--max-peers", maxPeers, "peers beyond this are refused with MaxCcuReached")
        ->check(CLI::Range(size_t{1}, size_t{20000}));
    app.add_option("--threads", threads, "worker threads, each with its own UDP socket on the one port")
        ->check(CLI::Range(size_t{1}, size_t{64}));
    app.add_option("--app-id", appId, "refuse clients with another application id");
    app.add_option("--idle-timeout", idleTimeout, "seconds a greeted peer may send nothing")
        ->check(CLI::Range(1.0, 3600.0));
    app.add_option("--send-queue-kib", sendQueueKiB,
                   "unacknowledged reliable KiB per peer before it is dropped with SendQueueFull")
        ->check(CLI::Range(size_t{64}, size_t{1024 * 1024}));
    app.add_option("--half-open-per-address", halfOpenPerAddress,
                   "unfinished handshakes per source address; more connect requests are ignored")
        ->check(CLI::Range(size_t{1}, size_t{4096}));
    app.add_option("--metrics", metrics, "HOST:PORT to serve /metrics (Prometheus text) and /healthz on");
    app.add_flag("--verbose", verbose, "also log debug lines");
    app.add_flag("--quiet", quiet, "only the listening and summary lines, and warnings");
    // The macro returns from main by itself on a bad option, --help or --version, so nothing below
    // runs with unchecked values.
    CLI11_PARSE(app, argc, argv);

    // The flags are captured by value, so the copies of this sink handed to the group below do not
    // depend on these locals. Warnings and errors pass whatever the flags say. Each line is one
    // printf call, which keeps lines from different threads whole, and the flush makes it show at
    // once when stdout is a pipe or a file.
    const kora::net::LogSink log = [verbose, quiet](kora::net::LogLevel level, const std::string& line) {
        if (level == kora::net::LogLevel::Debug && !verbose) return;
        if (level == kora::net::LogLevel::Info && quiet) return;
        std::printf("%s: %s\n", LevelName(level), line.c_str());
        std::fflush(stdout);
    };

    // Stop signals arrive as a readable descriptor, so the loop waits on them together with the socket.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before any thread is started: new threads inherit the mask, and a worker with
    // SIGTERM unblocked would take the signal's default action and end the process without the
    // summary.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("kora-server: signalfd");
        return 1;
    }

    std::string error;
    kora::server::WorkerGroupOptions groupOptions;
    groupOptions.transport.bind = bind;
    groupOptions.transport.port = port;
    groupOptions.transport.maxPeers = maxPeers;
    // The option is in KiB and the transport counts bytes: the default 4096 becomes 4194304.
    groupOptions.transport.maxQueuedBytes = sendQueueKiB * 1024;
    groupOptions.transport.maxHalfOpenPerAddress = halfOpenPerAddress;
    groupOptions.transport.log = log;
    groupOptions.threads = threads;
    groupOptions.service.appId = appId;
    groupOptions.service.idleTimeout = idleTimeout;
    groupOptions.log = log;
    kora::server::WorkerGroup group;
    // Open binds the sockets but starts no worker, so a metrics failure further down can still
    // return before any peer is served.
    if (!group.Open(groupOptions, error)) {
        std::fprintf(stderr, "kora-server: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<kora::server::MetricsServer> metricsServer;
    kora::server::MetricsInput figures;
    figures.maxPeers = maxPeers;
    // Wall-clock time, because the exported figure counts from the Unix epoch, which a steady
    // clock knows nothing of.
    figures.startTime =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Reuses one figures object: Snapshot overwrites the changing parts and leaves maxPeers and
    // startTime as set above. Call it only once metricsServer exists. With a limit of 4000, 3999
    // peers still count as accepting, and at 4000 /healthz turns to 503.
    auto publish = [&] {
        group.Snapshot(figures);
        metricsServer->Publish(kora::server::RenderMetrics(figures), figures.service.peers < maxPeers);
    };
    if (!metrics.empty()) {
        metricsServer = std::make_unique<kora::server::MetricsServer>();
        if (!metricsServer->Start(metrics, error)) {
            std::fprintf(stderr, "kora-server: %s\n", error.c_str());
            return 1;
        }
        // Published before the address is printed, so whoever reads that line and scrapes finds
        // figures even though no worker runs yet.
        publish();
        std::printf("kora-server metrics on http://%s:%d/metrics\n", metricsServer->host().c_str(),
                    metricsServer->port());
    }
    // The port comes from the group and not from the option, since --port 0 leaves the choice to
    // the system.
    std::printf("kora-server listening on %s:%u\n", bind.c_str(), group.port());
    std::fflush(stdout);
    group.Start();

    // The workers serve the peers; this thread waits for a stop signal and renders the figures a few times
    // a second (scrapes come every few seconds, rendering walks every room).
    pollfd waitOn{signals, POLLIN, 0};
    int signal = 0;
    while (signal == 0) {
        waitOn.revents = 0;
        // With metrics on, the 200 ms timeout sets the pace of publishing, about five times a
        // second. Without them the timeout only brings the loop round again. A failed poll or a
        // short read leaves signal at 0, so the wait goes on.
        if (poll(&waitOn, 1, metricsServer ? 200 : 1000) > 0 && (waitOn.revents & POLLIN)) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == sizeof info) signal = static_cast<int>(info.ssi_signo);
        }
        if (metricsServer) publish();
    }
    group.Stop();
    close(signals);
    // Taken after Stop has joined the workers, so no tick can change the figures between this copy
    // and the printed summary.
    group.Snapshot(figures);
    const auto& stats = figures.service;
    const auto& transportStats = figures.transport;
    // Only SIGINT and SIGTERM are in the descriptor's mask, so whatever is not SIGINT must be
    // SIGTERM. The casts match %llu on platforms where uint64_t is unsigned long.
    std::printf(
        "kora-server stopped (%s): peers %zu, rooms %zu, messages received %llu, messages relayed %llu, "
        "peers dropped %llu, writes refused %llu, cache refused %llu, handshakes reset %llu, connects "
        "ignored "
        "%llu\n",
        signal == SIGINT ? "SIGINT" : "SIGTERM", stats.peers, stats.rooms,
        static_cast<unsigned long long>(stats.messagesReceived),
        static_cast<unsigned long long>(stats.messagesRelayed),
        static_cast<unsigned long long>(stats.peersDropped),
        static_cast<unsigned long long>(stats.writesRefused),
        static_cast<unsigned long long>(stats.cacheRefused),
        static_cast<unsigned long long>(transportStats.handshakesTimedOut),
        static_cast<unsigned long long>(transportStats.connectsIgnored));
    std::fflush(stdout);
    return 0;
}
