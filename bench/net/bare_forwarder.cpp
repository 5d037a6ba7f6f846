// kora-bench-forwarder: the yardstick of kora-bench-relay --raw. The same workers, ENet hosts and shared
// port as kora-server, with nothing of the service: a peer's first message names its room (4 bytes, little
// endian), and everything after it goes, as received and on its channel, to the room's other members.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "worker_group.h"

namespace {

using namespace kora;

// Forwards messages between the members of a room and does nothing else, so its cost is that of
// the transport. The worker group makes relays through the factory set in main, and Tick then
// polls the transport, files new peers under their room and sends later messages on. Two maps must
// agree: roomOf_ gives a peer's room and rooms_ a room's peers; Tick adds to both and Leave
// removes from both. The main thread just waits for a stop signal.
class BareForwarder final : public server::Relay {
  public:
    explicit BareForwarder(net::ServerTransport& transport) : transport_(transport) {}

    void Tick() override {
        events_.clear();
        transport_.Poll(events_);
        for (auto& ev : events_) {
            if (ev.type == net::TransportEvent::Type::Disconnected) {
                Leave(ev.peer);
                continue;
            }
            if (ev.type != net::TransportEvent::Type::Received) continue;
            ++stats_.messagesReceived;
            auto at = roomOf_.find(ev.peer);
            if (at == roomOf_.end()) {
                uint32_t room = 0;
                // A first message of another length is dropped and the peer stays without a room,
                // though the message was already counted as received.
                if (ev.bytes.size() != sizeof room) continue;
                std::memcpy(&room, ev.bytes.data(), sizeof room);
                roomOf_[ev.peer] = room;
                rooms_[room].push_back(ev.peer);
                // The message that names the room is not forwarded.
                continue;
            }
            recipients_.clear();
            for (net::PeerId p : rooms_[at->second])
                if (p != ev.peer) recipients_.push_back(p);
            transport_.SendToMany(recipients_, ev.channel, ev.bytes);
            // Counts one per recipient: a message in a room of 10 adds 9, and one from a lone
            // member adds 0.
            stats_.messagesRelayed += recipients_.size();
        }
        // The events go back after the loop, because ev.bytes is read until the last send.
        transport_.Recycle(events_);
        events_.clear();
    }
    // Peers that are connected but have not named a room yet are not counted.
    size_t PeerCount() const override { return roomOf_.size(); }
    net::ServiceStats Stats() const override {
        net::ServiceStats s = stats_;
        s.peers = roomOf_.size();
        s.rooms = rooms_.size();
        return s;
    }
    std::vector<size_t> RoomPlayerCounts() const override {
        std::vector<size_t> out;
        for (const auto& [room, peers] : rooms_)
            out.push_back(peers.size());
        return out;
    }

  private:
    void Leave(net::PeerId peer) {
        auto at = roomOf_.find(peer);
        // A peer may disconnect before it named a room.
        if (at == roomOf_.end()) return;
        auto& members = rooms_[at->second];
        members.erase(std::remove(members.begin(), members.end(), peer), members.end());
        roomOf_.erase(at);
    }

    net::ServerTransport& transport_;
    std::vector<net::TransportEvent> events_;
    std::vector<net::PeerId> recipients_;
    std::unordered_map<net::PeerId, uint32_t> roomOf_;
    std::unordered_map<uint32_t, std::vector<net::PeerId>> rooms_;
    net::ServiceStats stats_;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kora-bench-forwarder: a bare forwarder on kora-server's transport"};
    std::string bind = "127.0.0.1";
    uint16_t port = 0;
    size_t maxPeers = 4000;
    // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one
    // thread.
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    size_t halfOpenPerAddress = 64;
    app.add_option("--bind", bind);
    app.add_option("--port", port);
    app.add_option("--max-peers", maxPeers);
    app.add_option("--threads", threads);
    app.add_option("--half-open-per-address", halfOpenPerAddress);
    // Accepted without effect: kora-bench-relay passes this flag to whichever server it starts,
    // and an unknown option would end the parse with an error.
    app.add_flag("--quiet");
    CLI11_PARSE(app, argc, argv);

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Signals must be blocked for signalfd to deliver them, and blocked before the workers start,
    // since new threads inherit the mask.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);

    server::WorkerGroupOptions options;
    options.transport.bind = bind;
    options.transport.port = port;
    options.transport.maxPeers = maxPeers;
    options.transport.maxHalfOpenPerAddress = halfOpenPerAddress;
    options.threads = threads;
    options.relay = [](net::ServerTransport& t) { return std::make_unique<BareForwarder>(t); };
    server::WorkerGroup group;
    std::string error;
    if (!group.Open(options, error)) {
        std::fprintf(stderr, "kora-bench-forwarder: %s\n", error.c_str());
        return 1;
    }
    std::printf("kora-bench-forwarder listening on %s:%u\n", bind.c_str(), group.port());
    // Output to a pipe is buffered, so without the flush a waiting parent would not see the line.
    std::fflush(stdout);
    group.Start();
    signalfd_siginfo info{};
    // Sleeps until SIGINT or SIGTERM arrives; an interrupted read goes round again.
    while (read(signals, &info, sizeof info) != sizeof info) {
    }
    group.Stop();
    std::printf("kora-bench-forwarder stopped\n");
    return 0;
}
