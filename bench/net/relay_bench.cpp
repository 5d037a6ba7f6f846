// kora-bench-relay: N clients in rooms over ENet on loopback against a kora-server this binary starts. Each
// client streams a 90-byte state at 20 Hz and makes one reliable call per second. Prints one JSON object per
// metric: delivered share of what was offered in the window, latency percentiles, reliable calls lost, server
// CPU per relayed message and cores used, memory and wire bytes per player.

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/codec.h"
#include "platform/net/enet_transport.h"
#include "platform/net/protocol.h"
#include "platform/net/server_process.h"

using namespace kora::net;

namespace {

using SteadyTime = std::chrono::steady_clock;

double NowSeconds() {
    return std::chrono::duration<double>(SteadyTime::now().time_since_epoch()).count();
}

struct Client {
    std::unique_ptr<ClientTransport> transport;
    int room = 0;
    int32_t actor = 0;
    bool helloSent = false;
    bool helloDone = false;
    bool joined = false;
    bool spawned = false;
    double nextStream = 0.0;
    double nextCall = 0.0;
    uint64_t callsSent = 0;
    uint64_t sentInWindow = 0;  // streams and calls stamped inside the measured window
    uint64_t bytesAtStart = 0;
};

struct ThreadStats {
    uint64_t delivered = 0;  // streams and calls received in the window
    uint64_t callsReceived = 0;
    std::vector<uint32_t> latencyUs;
};

void Send(Client& c, OpCode op, Message m, Channel channel = Channel::Reliable) {
    m.code = Code(op);
    const auto bytes = EncodeMessage(m);
    c.transport->Send(channel, bytes);
}

// Drains one client; `handle` sees every decoded event.
template <class F>
void PollClient(Client& c, std::vector<TransportEvent>& scratch, F&& handle) {
    scratch.clear();
    c.transport->Poll(scratch);
    for (auto& ev : scratch) {
        if (ev.type != TransportEvent::Type::Received) continue;
        auto d = DecodeMessage(ev.bytes);
        if (d.ok()) handle(d.value);
    }
}

struct ProcStats {
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
};

ProcStats ReadProc(pid_t pid) {
    ProcStats s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    const auto close = content.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(content.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) s.peakMiB = std::stod(line.substr(6)) / 1024.0;
    return s;
}

void Print(int clients, const char* metric, double value, const char* unit) {
    std::printf("{\"bench\":\"relay\",\"clients\":%d,\"metric\":\"%s\",\"value\":%.3f,\"unit\":\"%s\"}\n",
                clients, metric, value, unit);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kora-bench-relay: relay throughput and latency of kora-server"};
    int clients = 100;
    int roomSize = 10;
    double seconds = 10.0;
    std::string server = KORA_SERVER_EXE;
    app.add_option("--clients", clients)->check(CLI::Range(2, 4000));
    app.add_option("--room-size", roomSize)->check(CLI::Range(2, 255));
    app.add_option("--seconds", seconds)->check(CLI::Range(1.0, 600.0));
    app.add_option("--server", server, "kora-server executable");
    CLI11_PARSE(app, argc, argv);

    ServerProcess process;
    // Every client comes from 127.0.0.1, so the server's bound on handshakes per address is raised, and the
    // clients connect in waves that stay within it.
    constexpr size_t kWave = 512;
    if (!process.Start(server, {"--quiet", "--max-peers", std::to_string(clients), "--half-open-per-address",
                                std::to_string(kWave * 2)})) {
        std::fprintf(stderr, "kora-bench-relay: %s\n", process.error().c_str());
        return 1;
    }

    // Set-up, single-threaded: connect, greet, create or join, spawn one object each.
    std::vector<Client> all(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i)
        all[i].room = i / roomSize;
    size_t started = 0;
    std::vector<TransportEvent> scratch;
    const double setupDeadline = NowSeconds() + 60.0;
    size_t ready = 0;
    std::vector<bool> roomCreated(static_cast<size_t>(clients / roomSize + 1), false);
    while (ready < all.size()) {
        if (NowSeconds() > setupDeadline) {
            std::fprintf(stderr, "kora-bench-relay: set-up timed out (%zu of %d ready)\n", ready, clients);
            return 1;
        }
        ready = 0;
        size_t connecting = 0;
        for (size_t i = 0; i < started; ++i)
            connecting += !all[i].transport->IsConnected();
        for (; started < all.size() && connecting < kWave; ++started, ++connecting) {
            all[started].transport = CreateEnetClient("127.0.0.1", process.port());
            all[started].transport->Connect();
        }
        for (size_t i = 0; i < started; ++i) {
            Client& c = all[i];
            PollClient(c, scratch, [&](const Message& m) {
                if (m.code != Code(EventCode::Response)) return;
                const auto op = static_cast<OpCode>(*m.Get<uint8_t>(Key(Param::OpCode)));
                const auto rc = static_cast<ReturnCode>(*m.Get<int32_t>(Key(Param::ReturnCode)));
                if (op == OpCode::Hello) c.helloDone = true;
                if ((op == OpCode::CreateRoom || op == OpCode::JoinRoom) && rc == ReturnCode::Ok) {
                    c.joined = true;
                    c.actor = *m.Get<int32_t>(Key(Param::ActorNr));
                    roomCreated[c.room] = true;
                }
                if ((op == OpCode::CreateRoom || op == OpCode::JoinRoom) && rc != ReturnCode::Ok)
                    c.helloDone = true;
            });
            if (c.transport->IsConnected() && !c.helloSent) {
                c.helloSent = true;
                Send(c, OpCode::Hello, Message().Set(Key(Param::AppVersion), Value("bench")));
            }
            if (c.helloDone && !c.joined) {
                c.helloDone = false;  // one request at a time
                const std::string name = "room-" + std::to_string(c.room);
                const bool first = i % static_cast<size_t>(roomSize) == 0;
                if (first)
                    Send(c, OpCode::CreateRoom, Message().Set(Key(Param::RoomName), Value(name)));
                else if (roomCreated[c.room])
                    Send(c, OpCode::JoinRoom, Message().Set(Key(Param::RoomName), Value(name)));
                else
                    c.helloDone = true;  // wait for the room
            }
            if (c.joined && !c.spawned) {
                c.spawned = true;
                Send(c, OpCode::Instantiate,
                     Message()
                         .Set(Key(Param::Template), Value("Player"))
                         .Set(Key(Param::ViewIds), Value(std::vector<int32_t>{c.actor * 1000 + 1})));
            }
            c.transport->Flush();
            ready += c.spawned;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 8);
    const double warmup = 1.0;
    const double start = NowSeconds() + warmup;
    const double end = start + seconds;
    const double drainEnd = end + 2.0;
    for (size_t i = 0; i < all.size(); ++i) {
        // Spread the sends over the interval so the service sees a steady load.
        all[i].nextStream = NowSeconds() + 0.05 * static_cast<double>(i % 50) / 50.0;
        all[i].nextCall = NowSeconds() + static_cast<double>(i % 100) / 100.0;
    }
    std::vector<ThreadStats> stats(static_cast<size_t>(threads));
    std::atomic<bool> windowStarted{false};
    ProcStats atStart;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            ThreadStats& s = stats[t];
            s.latencyUs.reserve(1 << 20);
            std::vector<TransportEvent> events;
            std::vector<float> state(18, 0.5f);  // 72 bytes of floats + the time stamp and framing: ~90 bytes
            bool counted = false;
            while (true) {
                const double now = NowSeconds();
                if (now > drainEnd) break;
                if (!counted && now >= start) {
                    counted = true;
                    for (size_t i = t; i < all.size(); i += threads)
                        all[i].bytesAtStart =
                            all[i].transport->BytesSent() + all[i].transport->BytesReceived();
                }
                for (size_t i = t; i < all.size(); i += threads) {
                    Client& c = all[i];
                    if (now < end) {
                        if (now >= c.nextStream) {
                            c.nextStream += 0.05;
                            c.sentInWindow += now >= start;
                            Send(c, OpCode::Stream,
                                 Message()
                                     .Set(Key(Param::ViewId), Value(c.actor * 1000 + 1))
                                     .Set(Key(Param::Data), Value(ValueArray{Value(now), Value(state)})),
                                 Channel::Unreliable);
                        }
                        if (now >= c.nextCall) {
                            c.nextCall += 1.0;
                            ++c.callsSent;
                            c.sentInWindow += now >= start;
                            Send(c, OpCode::Rpc,
                                 Message()
                                     .Set(Key(Param::ViewId), Value(int32_t{1}))
                                     .Set(Key(Param::Method), Value("Tick"))
                                     .Set(Key(Param::Target), Value(static_cast<uint8_t>(RpcTarget::Others)))
                                     .Set(Key(Param::Args), Value(ValueArray{Value(now)})));
                        }
                    }
                    PollClient(c, events, [&](const Message& m) {
                        const bool stream = m.code == Code(EventCode::Stream);
                        const bool call = m.code == Code(EventCode::Rpc);
                        if (!stream && !call) return;
                        if (call) ++s.callsReceived;
                        const ValueArray* payload =
                            m.Get<ValueArray>(Key(stream ? Param::Data : Param::Args));
                        if (!payload || payload->empty() || !(*payload)[0].As<double>()) return;
                        const double sent = *(*payload)[0].As<double>();
                        const double got = NowSeconds();
                        if (sent >= start && sent < end) {
                            ++s.delivered;
                            s.latencyUs.push_back(static_cast<uint32_t>(std::max(0.0, (got - sent) * 1e6)));
                        }
                    });
                    c.transport->Flush();
                }
                if (t == 0 && !windowStarted && now >= start) {
                    windowStarted = true;
                    atStart = ReadProc(process.pid());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // The window's end is read after the workers stop sending but before the drain.
    std::this_thread::sleep_for(std::chrono::duration<double>(end - NowSeconds() + 0.05));
    const ProcStats atEnd = ReadProc(process.pid());
    uint64_t bytesInWindow = 0;
    for (auto& w : workers)
        w.join();
    for (const auto& c : all)
        bytesInWindow += c.transport->BytesSent() + c.transport->BytesReceived() - c.bytesAtStart;

    uint64_t delivered = 0, callsReceived = 0, callsSent = 0, expectedCalls = 0, offered = 0;
    std::vector<uint32_t> latency;
    for (auto& s : stats) {
        delivered += s.delivered;
        callsReceived += s.callsReceived;
        latency.insert(latency.end(), s.latencyUs.begin(), s.latencyUs.end());
    }
    std::vector<int> roomMembers(roomCreated.size(), 0);
    for (const auto& c : all)
        ++roomMembers[c.room];
    for (const auto& c : all) {
        callsSent += c.callsSent;
        expectedCalls += c.callsSent * static_cast<uint64_t>(roomMembers[c.room] - 1);
        offered += c.sentInWindow * static_cast<uint64_t>(roomMembers[c.room] - 1);
    }
    std::sort(latency.begin(), latency.end());
    auto percentile = [&](double p) {
        return latency.empty()
                   ? 0.0
                   : static_cast<double>(
                         latency[std::min(latency.size() - 1, static_cast<size_t>(p * latency.size()))]);
    };
    const double cpu = atEnd.cpuSeconds - atStart.cpuSeconds;

    Print(clients, "messages_relayed_per_second", static_cast<double>(delivered) / seconds, "msg/s");
    Print(clients, "latency_p50", percentile(0.50), "us");
    Print(clients, "delivered_share", offered ? 100.0 * static_cast<double>(delivered) / offered : 0.0, "%");
    Print(clients, "latency_p99", percentile(0.99), "us");
    Print(clients, "latency_p999", percentile(0.999), "us");
    Print(clients, "reliable_lost",
          static_cast<double>(expectedCalls > callsReceived ? expectedCalls - callsReceived : 0), "messages");
    Print(clients, "service_cpu_seconds_per_million_messages",
          delivered ? cpu / (static_cast<double>(delivered) / 1e6) : 0.0, "s");
    Print(clients, "service_cores_used", cpu / seconds, "cores");
    Print(clients, "peak_service_memory", atEnd.peakMiB, "MiB");
    Print(clients, "wire_bytes_per_player_per_second", static_cast<double>(bytesInWindow) / clients / seconds,
          "B/s");

    all.clear();
    const int rc = process.Stop();
    // Figures are printed, never judged here: only a server that failed makes the run fail.
    return rc == 0 ? 0 : 1;
}
