// Frames of Harbor with pooled bullets in flight, and with falling ragdolls, one runtime, as built.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/object_pooling.h"
#include "platform/engine/engine.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "player/body_part_manager.h"
#include "weapons/bullet.h"

namespace kora {
namespace {

struct Harbor {
    Runtime runtime;
    Runtime::Scope scope;
    Harbor() : runtime(Options()), scope(runtime) {
        // Alone in an offline room, so the match scene stays open.
        auto& client = runtime.Service<net::NetworkClient>();
        client.SetOfflineMode(true);
        for (int i = 0; i < 50 && !client.IsConnectedAndReady(); ++i)
            runtime.Tick(0.02f);
        net::RoomOptions room;
        room.CustomRoomProperties = {{"TimeRoom", 3600}, {"GameMode", std::string("TDM")}};
        client.CreateRoom("bench", room);
        for (int i = 0; i < 50 && !client.InRoom(); ++i)
            runtime.Tick(0.02f);
        if (!client.InRoom() || !runtime.scenes().LoadSceneNow("Harbor")) std::abort();
        runtime.Run(0.5f, 0.02f);
        if (gx_ObjectPooling::Instance() == nullptr) std::abort();
    }
    static RuntimeOptions Options() {
        RuntimeOptions o;
        o.consoleLog = false;
        o.prefsPath = ":memory:";
        o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
        return o;
    }
};

// 40 bullets always in flight across the map (each frame one ray per bullet), refired as they land.
void BM_FrameWithBullets(benchmark::State& state) {
    Harbor map;
    int shot = 0;
    auto fire = [&] {
        gx_ObjectPooling* pool = gx_ObjectPooling::Instance();
        if (pool == nullptr) std::abort();  // the match scene closed
        const float x = -18.0f + static_cast<float>(shot++ % 37);
        GameObject* go = pool->Instantiate("bullet", Vector3(x, 1.5f, -20), Quaternion::identity);
        BulletData data;
        data.Speed = 60;
        data.Damage = 30;
        go->GetComponent<gx_Bullet>()->SetUp(data);
    };
    for (int i = 0; i < 40; ++i)
        fire();
    int frames = 0;
    for (auto _ : state) {
        map.runtime.Tick(1.0f / 60.0f);
        if (++frames % 4 == 0) fire();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["shots"] = shot;
}
BENCHMARK(BM_FrameWithBullets);

// Eight player bodies (eleven jointed bones each) falling and lying on the dock.
void BM_FrameWithRagdolls(benchmark::State& state) {
    Harbor map;
    for (int i = 0; i < 8; ++i) {
        GameObject* player = Instantiate(
            "SoldierDelta", Vector3(-14.0f + 4.0f * static_cast<float>(i), 0.1f, 0), Quaternion::identity);
        if (auto* body = player->GetComponentInChildren<gx_BodyPartManager>())
            body->Ragdolled(Vector3(), false);
    }
    for (auto _ : state)
        map.runtime.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithRagdolls);

}  // namespace
}  // namespace kora

BENCHMARK_MAIN();
