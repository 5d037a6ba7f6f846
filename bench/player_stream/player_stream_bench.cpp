// kora-bench-player-stream: eight players on Harbor, each its own client runtime in this process, over UDP on
// 127.0.0.1 against a kora-server this binary starts. Every player walks with the touch stick, turning to a
// new seeded direction every two seconds, while the window runs (30 s by default, real time). Prints, per
// player, the body stream's bytes per second sent to the service and received from each remote player:
// encoded, with the transport's framing and with the IPv4 and UDP headers of a datagram.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_data.h"
#include "core/properties_keys.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/net/network_client.h"
#include "platform/net/server_process.h"
#include "platform/ui/rect_transform.h"
#include "player/joystick.h"
#include "room_entry.h"
#include "support/touch_driver.h"

namespace kora::bench {
namespace {

using Clock = std::chrono::steady_clock;

// What one unreliable message costs beyond its encoded bytes when it travels alone in a datagram: the
// transport's protocol header (peer and sent time, 4 bytes) and its send command (8 bytes), then 20 bytes of
// IPv4 and 8 of UDP header.
constexpr double kFraming = 12;
constexpr double kIpUdp = 28;
// Serves as both the simulated step and the real length of a frame, so clients run at 50 frames a
// second in step with the clock.
constexpr float kDt = 0.02f;

// One simulated client. The runtime sits behind a pointer so its address survives moving the
// Player into the vector; the client pointer, which the runtime owns, and the touch driver both
// depend on that. Declared first, the runtime is also destroyed last.
struct Player {
    std::unique_ptr<Runtime> runtime;
    net::NetworkClient* client = nullptr;
    std::unique_ptr<TouchDriver> touch;
    RandomGenerator random;
    bool steering = false;
    double nextTurn = 0;
    // Counter values at the start of the window. Report subtracts them, so traffic from joining
    // and warming up is left out.
    net::TrafficCounter sentAtStart;
    std::map<int32_t, net::TrafficCounter> receivedAtStart;
    Vector3 last;       // the body's place at the last frame
    double walked = 0;  // metres covered in the window
    bool counting = false;
};

net::RoomOptions Room() {
    net::RoomOptions options;
    // Matches the upper limit of the --players option; raising one means raising the other.
    options.MaxPlayers = 8;
    options.CustomRoomProperties = {{std::string(PropertiesKeys::TimeRoomKey), 600},
                                    {std::string(PropertiesKeys::GameModeKey), std::string("TDM")},
                                    {std::string(PropertiesKeys::SceneNameKey), std::string("Harbor")},
                                    {std::string(PropertiesKeys::RoomRoundKey), 1},
                                    {std::string(PropertiesKeys::TeamSelectionKey), false},
                                    {std::string(PropertiesKeys::CustomSceneName), std::string("Harbor")},
                                    {std::string(PropertiesKeys::RoomMaxKills), 500},
                                    {std::string(PropertiesKeys::RoomFriendlyFire), false},
                                    {std::string(PropertiesKeys::MaxPing), 0},
                                    {std::string(PropertiesKeys::RoomPassworld), std::string()},
                                    {std::string(PropertiesKeys::WithBotsKey), false}};
    // Only the names of the properties go in this list; their values stay in the map above.
    for (std::string_view key : PropertiesKeys::LobbyKeys)
        options.CustomRoomPropertiesForLobby.emplace_back(key);
    return options;
}

// Runs fn with the player's runtime as the current one, so that lookups such as
// gx_RoomMenu::Instance() find this player's objects and not another's. The scope ends after the
// result has been produced. The plain auto return type means a reference would come back as a
// copy.
template <class F>
auto With(Player& p, F&& fn) {
    Runtime::Scope scope(*p.runtime);
    return fn();
}

// Owns all clients and steps them together on one thread. Start must succeed before the rest is
// used; Snapshot then opens the window, Drive, Frame and Measure run once per frame, and Report
// closes it.
class Bench {
  public:
    explicit Bench(int players, const std::string& server) {
        auto content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
        for (int i = 0; i < players; ++i) {
            Player p;
            RuntimeOptions ro;
            ro.name = "player" + std::to_string(i);
            ro.consoleLog = false;
            // Seeds differ between players but are the same on each run: 1 to 8 here and 100 to
            // 107 for the turns when eight play.
            ro.seed = static_cast<uint64_t>(i + 1);
            ro.content = content;
            p.runtime = std::make_unique<Runtime>(ro);
            p.random.Seed(static_cast<uint64_t>(100 + i));
            Runtime::Scope scope(*p.runtime);
            net::NetworkSettings settings;
            settings.server = server;
            if (const gx_GameData* data = gx_GameData::Instance()) settings.appVersion = data->GameVersion;
            p.client = &p.runtime->Service<net::NetworkClient>();
            p.client->SetSettings(settings);
            p.client->SetNickName(ro.name);
            p.runtime->scenes().LoadSceneNow("MainMenu");
            GameObject* lobby = p.runtime->CreateGameObject("RoomEntry");
            // Start later replaces MainMenu with Harbor, and this object has to outlive that
            // change because the client holds its component as a callback target.
            DontDestroyOnLoad(lobby);
            p.client->AddCallbackTarget(lobby->AddComponent<RoomEntry>());
            p.touch = std::make_unique<TouchDriver>(*p.runtime);
            // The scope above still refers to the Runtime object, which stays where it is on the
            // heap; only the pointer to it moves.
            players_.push_back(std::move(p));
        }
    }

    ~Bench() {
        for (Player& p : players_) {
            Runtime::Scope scope(*p.runtime);
            p.client->Disconnect();
        }
    }

    // One real-time frame of every client.
    void Frame() {
        // Taken before the ticks so the sleep fills only what is left: 5 ms of work leaves 15 ms.
        // If the ticks take more than 20 ms there is no sleep, and simulated time falls behind the
        // clock.
        const auto start = Clock::now();
        for (Player& p : players_)
            p.runtime->Tick(kDt);
        std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int>(kDt * 1e6)));
    }

    // Steps all clients until done holds or the time is used up. The limit is counted in frames,
    // so 10 seconds is 500 frames and lasts longer if frames run slow. The check after the loop
    // lets the last frame still succeed.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int f = 0; f < static_cast<int>(seconds / kDt); ++f) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    bool Start() {
        for (size_t i = 0; i < players_.size(); ++i) {
            Player& p = players_[i];
            With(p, [&] { p.client->ConnectUsingSettings(); });
            if (!Until([&] { return p.client->IsConnectedAndReady(); }, 10)) return Fail(p, "connect");
            // The first player creates the room and is inside it before the loop goes on, so the
            // others can join it by name.
            With(p, [&] { i == 0 ? p.client->CreateRoom("stream", Room()) : p.client->JoinRoom("stream"); });
            if (!Until([&] { return p.client->InRoom(); }, 10)) return Fail(p, "join");
        }
        for (Player& p : players_) {
            With(p, [&] { p.runtime->scenes().LoadSceneNow("Harbor"); });
            for (int f = 0; f < 5; ++f)
                Frame();
        }
        // Even indexes go to team 1 and odd ones to team 2, which splits eight players four and
        // four.
        for (size_t i = 0; i < players_.size(); ++i)
            With(players_[i], [&] { gx_RoomMenu::Instance()->JoinTeam(i % 2 == 0 ? 1 : 2); });
        // A missing manager or body counts as not ready yet, so the wait goes on until every
        // client is playing with a body of its own.
        return Until(
            [&] {
                for (Player& p : players_)
                    if (!With(p, [&] {
                            const gx_GameManager* gm = gx_GameManager::Instance();
                            return gm != nullptr && gm->GameMatchState == MatchState::Playing &&
                                   gm->OurPlayer;
                        }))
                        return false;
                return true;
            },
            20);
    }

    // Called once per frame with the seconds since driving began. A player's first call with a
    // stick present only puts the finger down; steering starts on the next call, since nextTurn
    // begins at 0.
    void Drive(double now) {
        for (Player& p : players_)
            With(p, [&] {
                gx_Joystick* stick = FindObjectOfType<gx_Joystick>();
                RectTransform* back = stick != nullptr ? stick->GetComponent<RectTransform>() : nullptr;
                if (back == nullptr) return;
                if (!p.steering) {
                    p.touch->GrabStick(0, *back);
                    p.steering = true;
                    return;
                }
                if (now < p.nextTurn) return;
                // Counted from the current time, so a late frame delays later turns and does not
                // bunch them together.
                p.nextTurn = now + 2;
                const float angle = p.random.Range(0.0f, 6.2831853f);
                // Angle 0 gives (0, 0.9) and a quarter turn gives (0.9, 0). The length is always
                // 0.9, so only the direction varies.
                p.touch->Steer(0, *back, Vector2(std::sin(angle), std::cos(angle)) * 0.9f);
            });
    }

    // Metres each body covers in the window (a respawn's jump is not counted).
    void Measure() {
        for (Player& p : players_)
            With(p, [&] {
                const gx_GameManager* gm = gx_GameManager::Instance();
                const GameObject* body = gm != nullptr ? gm->OurPlayer.get() : nullptr;
                if (body == nullptr) return;
                const Vector3 now = body->transform().position();
                const float step = Vector3::Distance(now, p.last);
                // One metre in a 0.02 s frame would be 50 m/s, far above walking pace, so a longer
                // step is taken as a jump. The stored place is updated either way, and counting
                // resumes from the new spot.
                if (p.counting && step < 1.0f) p.walked += step;
                p.last = now;
            });
    }

    void Snapshot() {
        for (Player& p : players_) {
            p.counting = true;
            // Both baselines are copies, as the client's own counters keep running.
            p.sentAtStart = p.client->SentOf(net::OpCode::Stream);
            p.receivedAtStart = p.client->StreamsReceivedBySender();
        }
    }

    void Report(double seconds) const {
        std::printf(
            "%zu players on Harbor over UDP 127.0.0.1, %.1f s window; B/s as encoded / +framing / "
            "+IPv4+UDP\n",
            players_.size(), seconds);
        for (const Player& p : players_) {
            const net::TrafficCounter& s = p.client->SentOf(net::OpCode::Stream);
            const double msgs = static_cast<double>(s.messages - p.sentAtStart.messages) / seconds;
            const double bytes = static_cast<double>(s.bytes - p.sentAtStart.bytes) / seconds;
            // With 10 messages and 400 bytes a second the three figures are 400, 520 and 800. The
            // largest size is not reduced by the baseline, so it can come from before the window.
            std::printf(
                "%s (actor %d, walked %.0f m) sent: %.1f msg/s, %.0f / %.0f / %.0f B/s, largest %llu B\n",
                p.client->NickName().c_str(), p.client->LocalPlayer().ActorNumber(), p.walked, msgs, bytes,
                bytes + msgs * kFraming, bytes + msgs * (kFraming + kIpUdp),
                static_cast<unsigned long long>(s.maxBytes));
            for (const auto& [sender, r] : p.client->StreamsReceivedBySender()) {
                auto before = p.receivedAtStart.find(sender);
                const net::TrafficCounter zero;
                // A sender first heard after the snapshot has no baseline and is counted from
                // zero.
                const net::TrafficCounter& b = before != p.receivedAtStart.end() ? before->second : zero;
                const double rm = static_cast<double>(r.messages - b.messages) / seconds;
                const double rb = static_cast<double>(r.bytes - b.bytes) / seconds;
                std::printf("  from actor %d: %.1f msg/s, %.0f / %.0f / %.0f B/s, largest %llu B\n", sender,
                            rm, rb, rb + rm * kFraming, rb + rm * (kFraming + kIpUdp),
                            static_cast<unsigned long long>(r.maxBytes));
            }
        }
    }

  private:
    // Always returns false, so Start can report and leave in one statement.
    bool Fail(Player& p, const char* what) {
        std::fprintf(stderr, "%s could not %s\n", p.client->NickName().c_str(), what);
        return false;
    }

    std::vector<Player> players_;
};

}  // namespace
}  // namespace kora::bench

int main(int argc, char** argv) {
    CLI::App app("kora-bench-player-stream");
    int players = 8;
    double seconds = 30;
    app.add_option("--players", players, "players in the room")->check(CLI::Range(2, 8));
    app.add_option("--seconds", seconds, "length of the measured window")->check(CLI::Range(1.0, 600.0));
    // Returns from main on bad arguments or a help request, before any server has been started.
    CLI11_PARSE(app, argc, argv);
    kora::net::ServerProcess server;
    if (!server.Start(KORA_SERVER_EXE)) {
        std::fprintf(stderr, "kora-server: %s\n", server.error().c_str());
        return 1;
    }
    int code = 0;
    {
        // The inner block destroys the bench, and so disconnects the clients, while the server is
        // still running.
        kora::bench::Bench bench(players, "127.0.0.1:" + std::to_string(server.port()));
        if (!bench.Start()) {
            // Sets the code without returning, so the server is still stopped below.
            code = 1;
        } else {
            const auto begin = std::chrono::steady_clock::now();
            auto elapsed = [&] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            };
            // Under way first, so the window holds walking bodies only.
            while (elapsed() < 2) {
                bench.Drive(elapsed());
                bench.Frame();
            }
            bench.Snapshot();
            // Read right after the snapshot so that the counters and the clock cover the same
            // span.
            const double from = elapsed();
            while (elapsed() - from < seconds) {
                bench.Drive(elapsed());
                bench.Frame();
                bench.Measure();
            }
            // The last frame usually runs a little past the requested length, so rates are divided
            // by the time that really passed.
            bench.Report(elapsed() - from);
        }
    }
    server.Stop();
    return code;
}
