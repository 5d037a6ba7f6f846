// kora-bench-relay: N clients in rooms over ENet on loopback against a kora-server this binary starts, for
// each size asked. Each client streams a 90-byte state at 20 Hz and makes one reliable call per second. The
// load comes from several threads, each owning a share of the clients and sleeping on their sockets until
// traffic or its next send is due. Prints one JSON object per figure: delivered share of what was offered
// in the window, latency percentiles, reliable calls lost, server CPU per relayed message and cores used,
// memory and wire bytes per client. With --raw the same load also runs against a bare forwarder on the same
// transport, and kora's figures are printed as ratios to it.

#include <enet/enet.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/codec.h"
#include "platform/net/message_scan.h"
#include "platform/net/protocol.h"
#include "platform/net/server_process.h"

using namespace kora::net;

namespace {

using SteadyTime = std::chrono::steady_clock;

// Generates load on a relay server and works out what came back. RunOnce starts the server and the
// Generator threads, which connect their clients in SetUp and count them in an atomic. Once all
// are ready, RunOnce publishes a start time, and the threads move on to Load, which sends
// pre-encoded messages stamped with this clock. Receivers read the stamp to get the latency and to
// decide whether the message belongs to the measured window. After the join RunOnce merges the
// thread statistics into Figures, which main prints as JSON lines and then as a table.
double NowSeconds() {
    return std::chrono::duration<double>(SteadyTime::now().time_since_epoch()).count();
}

constexpr double kPlaceholder = 1234.5678125;  // a time stamp to find in an encoded template
constexpr double kStreamPeriod = 0.05;
constexpr double kCallPeriod = 1.0;

// Latency in 10 µs steps up to 100 ms, then 1 ms steps up to 10 s.
class Histogram {
  public:
    void Add(double seconds) {
        const double us = std::max(0.0, seconds * 1e6);
        // 1234 µs falls in bucket 123 and 250 ms in bucket 10000 + 150 = 10150. Anything of 10 s
        // or more is held in the last bucket, 19899.
        size_t at = us < 100000.0
                        ? static_cast<size_t>(us / 10.0)
                        : 10000 + std::min<size_t>(static_cast<size_t>((us - 100000.0) / 1000.0), 9899);
        ++buckets_[at];
        ++count_;
    }
    // Adding bucket counts keeps the percentiles exact to a bucket over all threads; percentiles
    // taken per thread could not be combined.
    void Merge(const Histogram& o) {
        for (size_t i = 0; i < buckets_.size(); ++i)
            buckets_[i] += o.buckets_[i];
        count_ += o.count_;
    }
    double Percentile(double p) const {
        if (count_ == 0) return 0.0;
        // The number of samples to pass over: with 1000 samples, p = 0.5 gives rank 500, and the
        // loop stops at the bucket that holds the 501st.
        const auto rank = static_cast<uint64_t>(p * static_cast<double>(count_));
        uint64_t seen = 0;
        for (size_t i = 0; i < buckets_.size(); ++i) {
            seen += buckets_[i];
            // Returns the middle of the bucket in µs: bucket 123 gives 1235, bucket 10150 gives
            // 250500.
            if (seen > rank) return i < 10000 ? i * 10.0 + 5.0 : 100000.0 + (i - 10000) * 1000.0 + 500.0;
        }
        // Reached when rank is not below the count, as with p = 1.
        return 1e7;
    }

  private:
    std::vector<uint64_t> buckets_ = std::vector<uint64_t>(19900, 0);
    uint64_t count_ = 0;
};

// One simulated player with its own ENet host and socket. A single generator thread works on it
// while the load runs; RunOnce reads the counters and destroys the host after the threads were
// joined.
struct Client {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    uint32_t room = 0;
    bool creator = false;
    int32_t actor = 0;
    // Against kora-server a client goes through Connecting, Greeting, Joining, Spawning and Ready.
    // Idle is the state before connecting and also the wait for the answer to a create or join
    // request. Against the bare forwarder Connecting leads straight to Ready.
    enum class Stage : uint8_t { Idle, Connecting, Greeting, Joining, Spawning, Ready } stage = Stage::Idle;
    double nextStream = 0.0;
    // During Spawning this holds the time at which the wait for the spawn ends; Load then sets it
    // anew.
    double nextCall = 0.0;
    // Counts the warm-up as well, unlike sentInWindow, because lost calls are judged over the
    // whole run.
    uint64_t callsSent = 0;
    uint64_t sentInWindow = 0;  // streams and calls stamped inside the measured window
    uint64_t bytesAtStart = 0;
    std::vector<uint8_t> stream;  // encoded operations with a time stamp at the offsets below
    std::vector<uint8_t> call;
    size_t streamTime = 0;
    size_t callTime = 0;
};

// Each generator writes its own copy, and RunOnce reads them after the join, so no lock is needed.
struct ThreadStats {
    uint64_t delivered = 0;  // streams and calls sent in the window and received
    uint64_t callsReceived = 0;
    Histogram latency;
};

// Where kPlaceholder's encoding starts in bytes.
size_t FindPlaceholder(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> needle;
    AppendDouble(needle, kPlaceholder);
    auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    // The match starts at the marker byte in front of the number; the + 1 steps over it to the
    // eight bytes that StampTime overwrites. The placeholder must be present in bytes.
    return static_cast<size_t>(it - bytes.begin()) + 1;
}

// Writes the double with its highest byte first, the order LeadingTime reads. Patching a finished
// template saves encoding the message again for each send.
void StampTime(std::vector<uint8_t>& bytes, size_t at, double t) {
    const uint64_t bits = std::bit_cast<uint64_t>(t);
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

// The time stamp leading an array value ([time, ...]), or NaN.
double LeadingTime(std::span<const uint8_t> raw) {
    // Expects MessagePack's short array header for 1 to 15 elements, the marker 0xcb of a 64-bit
    // float and its eight bytes, hence at least 10. The NaN returned otherwise fails the window
    // comparison in OnReceived, so such a message is not counted as delivered.
    if (raw.size() < 10 || raw[0] < 0x91 || raw[0] > 0x9f || raw[1] != 0xcb) return std::nan("");
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | raw[2 + i];
    return std::bit_cast<double>(bits);
}

void SendRaw(Client& c, std::span<const uint8_t> bytes, bool reliable) {
    // ENet copies the bytes here, so a template may be stamped again right after the call.
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // Reliable messages use channel 0 and streams channel 1, so a resend on the first does not
    // hold up the second. A successful send hands the packet to ENet; after a failed one it still
    // belongs to the caller.
    if (enet_peer_send(c.peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
}

// Takes the message by value and fills in its code, so callers pass just the parameters.
void SendOp(Client& c, OpCode op, Message m) {
    m.code = Code(op);
    SendRaw(c, EncodeMessage(m), true);
}

struct ProcStats {
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
};

ProcStats ReadProc(pid_t pid) {
    ProcStats s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    // The process name stands in parentheses and may itself contain spaces or a parenthesis, so
    // the fields are counted from the last one.
    const auto close = content.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(content.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        // The first field after the name is number 3 in the stat line; starting there makes i
        // match the kernel's numbering, where 14 is user time and 15 system time.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        // Both times are in clock ticks: at 100 ticks per second, 250 ticks are 2.5 s.
        s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // VmHWM is the highest resident memory since the process started, so it includes the set-up.
    // It is given in kB: 51200 becomes 50 MiB. A process that cannot be read leaves zeros.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) s.peakMiB = std::stod(line.substr(6)) / 1024.0;
    return s;
}

// Figures with ran false hold zeros and are not printed. Latencies and CPU per message are in µs,
// delivered is a percentage.
struct Figures {
    bool ran = false;
    double relayedPerSecond = 0, delivered = 0, p50 = 0, p99 = 0, p999 = 0, lost = 0, cpuPerMessageUs = 0,
           cores = 0, peakMiB = 0, wirePerClient = 0;
};

struct RunOptions {
    int clients = 1000;
    int roomSize = 10;
    double seconds = 10.0;
    int generators = 4;
    bool raw = false;  // against the bare forwarder
    std::string executable;
    std::vector<std::string> args;
};

// One generator thread: connects, sets up and then drives its clients (every `stride`-th from `first`).
class Generator {
  public:
    // The references point to state that RunOnce owns and all generators share. Clients are dealt
    // out by stride, so no two threads touch the same one: with 4 threads, the second has clients
    // 1, 5, 9 and so on. What does cross threads is atomic.
    Generator(const RunOptions& o, std::vector<Client>& all, size_t first, size_t stride, uint16_t port,
              std::vector<std::atomic<uint8_t>>& roomReady, std::atomic<size_t>& ready,
              std::atomic<double>& start)
        : o_(o),
          all_(all),
          first_(first),
          stride_(stride),
          port_(port),
          roomReady_(roomReady),
          ready_(ready),
          start_(start) {}

    void Run() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        for (size_t i = first_; i < all_.size(); i += stride_)
            mine_.push_back(i);
        SetUp();
        Load();
        close(epoll_);
    }
    ThreadStats stats;
    bool failed = false;

  private:
    void Service(Client& c) {
        ENetEvent ev;
        // A timeout of 0 handles what is there without blocking. The same call sends queued
        // packets and runs ENet's timers.
        while (enet_host_service(c.host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) OnConnected(c);
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                // The span points into the packet, which is destroyed next, so OnReceived must not
                // keep it.
                OnReceived(c, std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength));
                enet_packet_destroy(ev.packet);
            }
        }
    }

    void OnConnected(Client& c) {
        if (o_.raw) {
            // The forwarder takes exactly these four bytes as the room number.
            SendRaw(c, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&c.room), sizeof c.room),
                    true);
            // No server hands out actor numbers here, so one is derived from the client's index:
            // client 23 in rooms of 10 becomes actor 4. Members of a room get different numbers.
            c.actor = static_cast<int32_t>(&c - all_.data()) % o_.roomSize + 1;
            MakeTemplates(c);
            c.stage = Client::Stage::Ready;
            ready_.fetch_add(1);
            return;
        }
        c.stage = Client::Stage::Greeting;
        SendOp(c, OpCode::Hello, Message().Set(Key(Param::AppVersion), Value("bench")));
    }

    void MakeTemplates(Client& c) {
        // Must match the view id sent with Instantiate in OnReceived: actor 4 owns view 4001.
        const int32_t view = c.actor * 1000 + 1;
        Message stream(Code(OpCode::Stream));
        stream.Set(Key(Param::ViewId), Value(view));
        // The time stamp has to come first in the array, as LeadingTime looks nowhere else. The
        // same holds for the call's arguments below.
        stream.Set(Key(Param::Data),
                   Value(ValueArray{Value(kPlaceholder), Value(std::vector<float>(18, 0.5f))}));
        c.stream = EncodeMessage(stream);
        c.streamTime = FindPlaceholder(c.stream);
        Message call(Code(OpCode::Rpc));
        call.Set(Key(Param::ViewId), Value(int32_t{1}));
        call.Set(Key(Param::Method), Value("Tick"));
        // The sender gets no copy, which is why RunOnce expects members - 1 receipts per call.
        call.Set(Key(Param::Target), Value(static_cast<uint8_t>(RpcTarget::Others)));
        call.Set(Key(Param::Args), Value(ValueArray{Value(kPlaceholder)}));
        c.call = EncodeMessage(call);
        c.callTime = FindPlaceholder(c.call);
    }

    void OnReceived(Client& c, std::span<const uint8_t> bytes) {
        if (c.stage == Client::Stage::Ready) {
            if (!scan_.Scan(bytes, {})) return;
            // The forwarder returns the client's own operation unchanged, while kora-server sends
            // it on as an event with a code of its own.
            const uint8_t streamCode = o_.raw ? Code(OpCode::Stream) : Code(EventCode::Stream);
            const uint8_t callCode = o_.raw ? Code(OpCode::Rpc) : Code(EventCode::Rpc);
            const bool stream = scan_.code() == streamCode;
            const bool call = scan_.code() == callCode;
            if (!stream && !call) return;
            // Counted whatever its stamp, to match callsSent, which covers the warm-up too.
            if (call) ++stats.callsReceived;
            const double sent = LeadingTime(scan_.Raw(Key(stream ? Param::Data : Param::Args)));
            const double start = start_.load(std::memory_order_relaxed);
            // The window is judged by the time of sending, so a message sent just before the end
            // and received after it still counts. Until the start is published it holds the
            // largest double, and no stamp passes.
            if (sent >= start && sent < start + o_.seconds) {
                ++stats.delivered;
                // Sender and receiver share this process's steady clock, so the difference is a
                // true one-way latency.
                stats.latency.Add(NowSeconds() - sent);
            }
            return;
        }
        auto d = DecodeMessage(bytes);
        // During set-up just the answers to the client's own requests matter; events from other
        // room members are ignored.
        if (!d.ok() || d.value.code != Code(EventCode::Response)) return;
        const auto op = static_cast<OpCode>(*d.value.Get<uint8_t>(Key(Param::OpCode)));
        const auto rc = static_cast<ReturnCode>(*d.value.Get<int32_t>(Key(Param::ReturnCode)));
        if (op == OpCode::Hello) c.stage = Client::Stage::Joining;
        if ((op == OpCode::CreateRoom || op == OpCode::JoinRoom) && rc == ReturnCode::Ok) {
            c.actor = *d.value.Get<int32_t>(Key(Param::ActorNr));
            // Set after the server confirmed the room, so that the other members do not try to
            // join one that does not exist yet.
            if (c.creator) roomReady_[c.room] = 1;
            MakeTemplates(c);
            SendOp(c, OpCode::Instantiate,
                   Message()
                       .Set(Key(Param::Template), Value("Player"))
                       .Set(Key(Param::ViewIds), Value(std::vector<int32_t>{c.actor * 1000 + 1})));
            c.stage = Client::Stage::Spawning;
            c.nextCall = NowSeconds() + 0.2;  // the spawn is answered to the others only; give it time
        } else if (op == OpCode::CreateRoom || op == OpCode::JoinRoom) {
            c.stage = Client::Stage::Joining;  // try again
        }
    }

    void SetUp() {
        // Limits the handshakes under way to about 512 over all threads: 4 threads may have 128
        // each, 64 threads 8 each.
        const size_t wave = std::max<size_t>(8, 512 / stride_);
        size_t next = 0, connecting = 0;
        const double deadline = NowSeconds() + 120.0;
        while (true) {
            const double now = NowSeconds();
            if (now > deadline) {
                failed = true;
                return;
            }
            connecting = 0;
            size_t done = 0;
            // Clients before next have been started and have a host; later ones must not be
            // serviced yet. Both counts are taken afresh on each pass, from the stages that
            // Service changed.
            for (size_t k = 0; k < next; ++k) {
                Client& c = all_[mine_[k]];
                connecting += c.stage == Client::Stage::Connecting;
                done += c.stage == Client::Stage::Ready;
            }
            for (; next < mine_.size() && connecting < wave; ++next, ++connecting) {
                Client& c = all_[mine_[next]];
                // A host without an address, with one peer and two channels: the client side of a
                // connection.
                c.host = enet_host_create(nullptr, 1, 2, 0, 0);
                ENetAddress address;
                enet_address_set_host(&address, "127.0.0.1");
                address.port = port_;
                c.peer = c.host ? enet_host_connect(c.host, &address, 2, 0) : nullptr;
                if (!c.peer) {
                    failed = true;
                    return;
                }
                // ENet may give up on the server once reliable data has gone unacknowledged for 5
                // s, and does so at 15 s.
                enet_peer_timeout(c.peer, 32, 5000, 15000);
                c.stage = Client::Stage::Connecting;
                epoll_event ev{};
                ev.events = EPOLLIN;
                // Load uses this index to find the client whose socket has traffic.
                ev.data.u64 = mine_[next];
                epoll_ctl(epoll_, EPOLL_CTL_ADD, static_cast<int>(c.host->socket), &ev);
            }
            // Leaves when the thread's own clients are ready and the start is published. Until
            // then a thread that finished early keeps servicing its connections, so they do not
            // time out while others still set up.
            if (done == mine_.size() && start_.load() < std::numeric_limits<double>::max()) return;
            for (size_t k = 0; k < next; ++k) {
                Client& c = all_[mine_[k]];
                Service(c);
                // The creator asks for the room at once, the others when it is ready. Idle keeps
                // the request from being repeated on each pass; a refusal puts the client back to
                // Joining, which sends it again.
                if (c.stage == Client::Stage::Joining && !o_.raw) {
                    const std::string name = "room-" + std::to_string(c.room);
                    if (c.creator) {
                        SendOp(c, OpCode::CreateRoom, Message().Set(Key(Param::RoomName), Value(name)));
                        c.stage = Client::Stage::Idle;
                    } else if (roomReady_[c.room]) {
                        SendOp(c, OpCode::JoinRoom, Message().Set(Key(Param::RoomName), Value(name)));
                        c.stage = Client::Stage::Idle;
                    }
                }
                if (c.stage == Client::Stage::Spawning && now >= c.nextCall) {
                    c.stage = Client::Stage::Ready;
                    ready_.fetch_add(1);
                }
                // Sends what this pass queued now instead of at the next service call.
                enet_host_flush(c.host);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void Load() {
        const double start = start_.load();
        const double end = start + o_.seconds;
        // Two more seconds without sending let messages on their way, and resends, still arrive
        // and be counted.
        const double drainEnd = end + 2.0;
        for (size_t k = 0; k < mine_.size(); ++k) {
            Client& c = all_[mine_[k]];
            // Spread the sends over the period so the server sees a steady load.
            const size_t i = mine_[k];
            // Sending starts one second before the window, which is the warm-up in RunOnce, so the
            // window opens on a steady load. Client 75 starts its streams 25 ms into the 50 ms
            // period and its calls 0.75 s into the second.
            c.nextStream = start - 1.0 + kStreamPeriod * static_cast<double>(i % 50) / 50.0;
            c.nextCall = start - 1.0 + kCallPeriod * static_cast<double>(i % 100) / 100.0;
        }
        std::vector<epoll_event> ready(256);
        bool counted = false;
        while (true) {
            const double now = NowSeconds();
            if (now > drainEnd) break;
            // Taken once, at the first pass inside the window, so that wire bytes leave out set-up
            // and warm-up.
            if (!counted && now >= start) {
                counted = true;
                for (size_t i : mine_)
                    all_[i].bytesAtStart = all_[i].host->totalSentData + all_[i].host->totalReceivedData;
            }
            double nextDue = drainEnd;
            for (size_t i : mine_) {
                Client& c = all_[i];
                bool sent = false;
                if (now < end) {
                    if (now >= c.nextStream) {
                        // Adds the period to the planned time, not to now. A late thread catches
                        // up, one send per pass, and the offered rate holds.
                        c.nextStream += kStreamPeriod;
                        c.sentInWindow += now >= start;
                        StampTime(c.stream, c.streamTime, now);
                        SendRaw(c, c.stream, false);
                        sent = true;
                    }
                    if (now >= c.nextCall) {
                        c.nextCall += kCallPeriod;
                        ++c.callsSent;
                        c.sentInWindow += now >= start;
                        StampTime(c.call, c.callTime, now);
                        SendRaw(c, c.call, true);
                        sent = true;
                    }
                    // The earliest send due among the clients decides how long the thread may
                    // sleep.
                    nextDue = std::min({nextDue, c.nextStream, c.nextCall});
                }
                // A client is serviced when it sends and when its socket has traffic; that runs ENet's
                // timers (acknowledgements, resends, pings) often enough.
                if (sent) Service(c);
            }
            // Rounded up so the thread does not wake just before a send is due and spin: 3.2 ms
            // becomes 4. The limit of 5 ms also applies in the drain, where nothing is due.
            const int waitMs =
                std::clamp(static_cast<int>(std::ceil((nextDue - NowSeconds()) * 1000.0)), 0, 5);
            // Takes up to 256 sockets at a time; the others stay ready and are reported by a later
            // call.
            const int n = epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), waitMs);
            for (int k = 0; k < n; ++k)
                Service(all_[ready[k].data.u64]);
        }
    }

    const RunOptions& o_;
    std::vector<Client>& all_;
    size_t first_, stride_;
    uint16_t port_;
    std::vector<std::atomic<uint8_t>>& roomReady_;
    std::atomic<size_t>& ready_;
    std::atomic<double>& start_;
    std::vector<size_t> mine_;
    int epoll_ = -1;
    MessageScan scan_;
};

Figures RunOnce(const RunOptions& o) {
    Figures f;
    ServerProcess process;
    std::vector<std::string> args = o.args;
    // Every client comes from 127.0.0.1, so the bound on handshakes per address is raised.
    args.insert(args.end(),
                {"--quiet", "--max-peers", std::to_string(o.clients), "--half-open-per-address", "4096"});
    if (!process.Start(o.executable, args)) {
        std::fprintf(stderr, "kora-bench-relay: %s\n", process.error().c_str());
        return f;
    }
    std::vector<Client> all(static_cast<size_t>(o.clients));
    // Rounds up: 25 clients in rooms of 10 make 3 rooms, the last with 5 members.
    const size_t rooms = static_cast<size_t>((o.clients + o.roomSize - 1) / o.roomSize);
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].room = static_cast<uint32_t>(i / o.roomSize);
        // The first client of each room creates it.
        all[i].creator = i % o.roomSize == 0;
    }
    std::vector<std::atomic<uint8_t>> roomReady(rooms);
    std::atomic<size_t> ready{0};
    // The largest double means not started; SetUp waits for a smaller value.
    std::atomic<double> start{std::numeric_limits<double>::max()};
    std::vector<std::unique_ptr<Generator>> generators;
    std::vector<std::thread> threads;
    for (int g = 0; g < o.generators; ++g)
        generators.push_back(
            std::make_unique<Generator>(o, all, g, o.generators, process.port(), roomReady, ready, start));
    // The lambda holds a reference to the vector's element, so generators must not grow while
    // threads run.
    for (auto& g : generators)
        threads.emplace_back([&g] { g->Run(); });
    const double deadline = NowSeconds() + 120.0;
    while (ready.load() < all.size() && NowSeconds() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool allReady = ready.load() == all.size();
    if (!allReady)
        std::fprintf(stderr, "kora-bench-relay: set-up timed out (%zu of %d ready)\n", ready.load(),
                     o.clients);
    const double warmup = 1.0;
    const double windowStart = NowSeconds() + warmup;
    // Published after a timed-out set-up too: threads whose clients are ready wait in SetUp for
    // it, and the join below waits for them.
    start = allReady ? windowStart : NowSeconds();
    const double seconds = allReady ? o.seconds : 0.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(windowStart - NowSeconds()));
    const ProcStats atStart = ReadProc(process.pid());
    // The extra 20 ms let the server handle the last messages of the window before its CPU time is
    // read.
    std::this_thread::sleep_for(std::chrono::duration<double>(windowStart + seconds - NowSeconds() + 0.02));
    const ProcStats atEnd = ReadProc(process.pid());
    for (auto& t : threads)
        t.join();
    uint64_t bytesInWindow = 0;
    for (const auto& c : all)
        if (c.host) bytesInWindow += c.host->totalSentData + c.host->totalReceivedData - c.bytesAtStart;
    // Teardown at once: the server learns of each leave from one datagram, or from its timeout.
    for (auto& c : all) {
        if (c.peer) enet_peer_disconnect_now(c.peer, 1);
        if (c.host) enet_host_destroy(c.host);
    }
    if (process.Stop() != 0) std::fprintf(stderr, "kora-bench-relay: the server did not stop cleanly\n");
    // Comes after the teardown, so a failed run also closes its sockets and stops the server.
    if (!allReady) return f;

    uint64_t delivered = 0, callsReceived = 0, expectedCalls = 0, offered = 0;
    Histogram latency;
    for (auto& g : generators) {
        delivered += g->stats.delivered;
        callsReceived += g->stats.callsReceived;
        latency.Merge(g->stats.latency);
    }
    // Members are counted, not taken from roomSize, because the last room may be smaller.
    std::vector<uint64_t> members(rooms, 0);
    for (const auto& c : all)
        ++members[c.room];
    for (const auto& c : all) {
        // A client that made 11 calls in a room of 10 adds 99 expected receipts; one alone in its
        // room adds none.
        expectedCalls += c.callsSent * (members[c.room] - 1);
        offered += c.sentInWindow * (members[c.room] - 1);
    }
    const double cpu = atEnd.cpuSeconds - atStart.cpuSeconds;
    f.ran = true;
    f.relayedPerSecond = static_cast<double>(delivered) / o.seconds;
    f.delivered = offered ? 100.0 * static_cast<double>(delivered) / static_cast<double>(offered) : 0.0;
    f.p50 = latency.Percentile(0.50);
    f.p99 = latency.Percentile(0.99);
    f.p999 = latency.Percentile(0.999);
    // The counts are unsigned, so a plain subtraction would wrap round if more arrived than
    // expected.
    f.lost = static_cast<double>(expectedCalls > callsReceived ? expectedCalls - callsReceived : 0);
    // 2 s of CPU time for a million delivered messages is 2 µs each.
    f.cpuPerMessageUs = delivered ? cpu * 1e6 / static_cast<double>(delivered) : 0.0;
    f.cores = cpu / o.seconds;
    f.peakMiB = atEnd.peakMiB;
    // Counts what the clients sent and received, with ENet's own headers and resends.
    f.wirePerClient = static_cast<double>(bytesInWindow) / o.clients / o.seconds;
    return f;
}

void Print(int clients, const char* server, const char* metric, double value, const char* unit) {
    std::printf(
        "{\"bench\":\"relay\",\"server\":\"%s\",\"clients\":%d,\"metric\":\"%s\",\"value\":%.3f,\"unit\":\"%"
        "s\"}\n",
        server, clients, metric, value, unit);
}

void PrintFigures(int clients, const char* server, const Figures& f) {
    Print(clients, server, "messages_relayed_per_second", f.relayedPerSecond, "msg/s");
    Print(clients, server, "delivered_share", f.delivered, "%");
    Print(clients, server, "latency_p50", f.p50, "us");
    Print(clients, server, "latency_p99", f.p99, "us");
    Print(clients, server, "latency_p999", f.p999, "us");
    Print(clients, server, "reliable_lost", f.lost, "messages");
    Print(clients, server, "server_cpu_per_message", f.cpuPerMessageUs, "us");
    Print(clients, server, "server_cores_used", f.cores, "cores");
    Print(clients, server, "peak_server_memory", f.peakMiB, "MiB");
    Print(clients, server, "wire_bytes_per_client_per_second", f.wirePerClient, "B/s");
}

// Gives 0 where there is nothing to divide by, such as a run that delivered no message.
double Ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kora-bench-relay: relay throughput and latency of kora-server"};
    std::vector<int> sizes = {1000, 2000, 5000, 10000};
    RunOptions o;
    int serverThreads = 0;
    // Half the hardware threads, between 2 and 8, leaves room for the server on the same machine;
    // an unknown count of 0 gives 2.
    o.generators = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8);
    o.executable = KORA_SERVER_EXE;
    std::string forwarder = KORA_FORWARDER_EXE;
    app.add_option("--clients", sizes, "client counts to run, one after the other")
        ->check(CLI::Range(2, 20000));
    app.add_option("--room-size", o.roomSize)->check(CLI::Range(2, 255));
    app.add_option("--seconds", o.seconds)->check(CLI::Range(1.0, 600.0));
    app.add_option("--threads", serverThreads, "worker threads of the server (0: its default)")
        ->check(CLI::Range(0, 64));
    app.add_option("--generator-threads", o.generators, "threads of the load generator")
        ->check(CLI::Range(1, 64));
    app.add_flag("--raw", o.raw, "also run a bare forwarder on the same transport and print ratios to it");
    app.add_option("--server", o.executable, "kora-server executable");
    app.add_option("--forwarder", forwarder, "bare forwarder executable");
    CLI11_PARSE(app, argc, argv);
    const bool compare = o.raw;

    // One socket per client, as real clients have.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Lifts the soft limit to the hard one, which needs no privilege; the soft limit is often far
    // below the thousands of sockets used here.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "kora-bench-relay: ENet failed to initialise\n");
        return 1;
    }
    // Without the option nothing is passed, and the server picks its own count.
    if (serverThreads > 0) o.args = {"--threads", std::to_string(serverThreads)};

    struct Row {
        int clients;
        Figures kora, raw;
    };
    std::vector<Row> rows;
    bool ok = true;
    for (int clients : sizes) {
        Row row{clients, {}, {}};
        RunOptions run = o;
        run.clients = clients;
        run.raw = false;
        row.kora = RunOnce(run);
        ok = ok && row.kora.ran;
        if (row.kora.ran) PrintFigures(clients, "kora", row.kora);
        if (compare) {
            // The second run changes the executable and the message format but keeps the load and
            // the server arguments, so the ratios compare like with like. It starts after
            // kora-server has stopped, so the two do not compete for cores.
            run.raw = true;
            run.executable = forwarder;
            row.raw = RunOnce(run);
            if (row.raw.ran) {
                PrintFigures(clients, "raw", row.raw);
                Print(clients, "kora/raw", "delivered_share_ratio",
                      Ratio(row.kora.delivered, row.raw.delivered), "x");
                Print(clients, "kora/raw", "latency_p99_ratio", Ratio(row.kora.p99, row.raw.p99), "x");
                Print(clients, "kora/raw", "server_cpu_per_message_ratio",
                      Ratio(row.kora.cpuPerMessageUs, row.raw.cpuPerMessageUs), "x");
            }
        }
        rows.push_back(row);
        // Shows the figures of a finished size at once, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    std::printf(
        "\n| clients | server | delivered | p50 ms | p99 ms | p999 ms | reliable lost | CPU µs/msg | cores | "
        "wire B/s per client |\n|---|---|---|---|---|---|---|---|---|---|\n");
    // Repeats the figures as a table after the last run, with latencies turned from µs into ms.
    // Runs that did not complete get no row, and the ratio row needs both.
    for (const auto& r : rows) {
        for (const auto* which : {"kora", "raw"}) {
            const Figures& f = std::string(which) == "kora" ? r.kora : r.raw;
            if (!f.ran) continue;
            std::printf("| %d | %s | %.2f %% | %.2f | %.2f | %.2f | %.0f | %.2f | %.2f | %.0f |\n", r.clients,
                        which, f.delivered, f.p50 / 1000, f.p99 / 1000, f.p999 / 1000, f.lost,
                        f.cpuPerMessageUs, f.cores, f.wirePerClient);
        }
        if (r.kora.ran && r.raw.ran)
            std::printf("| %d | kora/raw | %.3f | %.2f | %.2f | %.2f | | %.2f | %.2f | %.2f |\n", r.clients,
                        Ratio(r.kora.delivered, r.raw.delivered), Ratio(r.kora.p50, r.raw.p50),
                        Ratio(r.kora.p99, r.raw.p99), Ratio(r.kora.p999, r.raw.p999),
                        Ratio(r.kora.cpuPerMessageUs, r.raw.cpuPerMessageUs),
                        Ratio(r.kora.cores, r.raw.cores), Ratio(r.kora.wirePerClient, r.raw.wirePerClient));
    }
    enet_deinitialize();
    // Figures are printed, never judged here: only a run that could not start makes the bench fail.
    return ok ? 0 : 1;
}
