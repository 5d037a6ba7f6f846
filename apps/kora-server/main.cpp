// kora-server: the room service on UDP. One line when listening, one per join and leave, a summary on exit.

#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/net/enet_transport.h"
#include "platform/net/service.h"

namespace {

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
    std::string bind = "127.0.0.1";
    uint16_t port = 5055;
    size_t maxPeers = 4000;
    std::string appId;
    bool verbose = false;
    bool quiet = false;
    app.add_option("--bind", bind, "address to listen on");
    app.add_option("--port", port, "UDP port (0 picks a free one)");
    app.add_option("--max-peers", maxPeers, "peers beyond this are refused with MaxCcuReached")
        ->check(CLI::Range(size_t{1}, size_t{4000}));
    app.add_option("--app-id", appId, "refuse clients with another application id");
    app.add_flag("--verbose", verbose, "also log debug lines");
    app.add_flag("--quiet", quiet, "only the listening and summary lines, and warnings");
    CLI11_PARSE(app, argc, argv);

    // Signals are taken synchronously in the loop, which also paces it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    std::string error;
    kora::net::EnetServerOptions transportOptions{bind, port, maxPeers};
    auto transport = kora::net::CreateEnetServer(transportOptions, error);
    if (!transport) {
        std::fprintf(stderr, "kora-server: %s\n", error.c_str());
        return 1;
    }
    kora::net::ServiceOptions options;
    options.appId = appId;
    options.maxPeers = maxPeers;
    kora::net::Service service(*transport, options, kora::net::SteadyClock(),
                               [verbose, quiet](kora::net::LogLevel level, const std::string& line) {
                                   if (level == kora::net::LogLevel::Debug && !verbose) return;
                                   if (level == kora::net::LogLevel::Info && quiet) return;
                                   std::printf("%s: %s\n", LevelName(level), line.c_str());
                                   std::fflush(stdout);
                               });
    std::printf("kora-server listening on %s:%u\n", bind.c_str(), kora::net::EnetServerPort(*transport));
    std::fflush(stdout);

    const timespec tick{0, 1'000'000};
    int signal = 0;
    while (signal <= 0) {
        service.Tick();
        signal = sigtimedwait(&stopSignals, nullptr, &tick);
    }
    const auto stats = service.Stats();
    std::printf(
        "kora-server stopped (%s): peers %zu, rooms %zu, messages received %llu, messages relayed %llu, "
        "peers dropped %llu\n",
        signal == SIGINT ? "SIGINT" : "SIGTERM", stats.peers, stats.rooms,
        static_cast<unsigned long long>(stats.messagesReceived),
        static_cast<unsigned long long>(stats.messagesRelayed),
        static_cast<unsigned long long>(stats.peersDropped));
    std::fflush(stdout);
    return 0;
}
