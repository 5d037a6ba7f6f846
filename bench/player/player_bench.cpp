// Cost of one frame of the touch controls and the look: two fingers moving (stick and look), the look pad,
// the camera look and an auto-fire ray each frame, against the same scene without fingers. Heap allocations
// per frame are counted, since the per-frame paths must allocate nothing once the scene runs.

#include <benchmark/benchmark.h>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/update_manager.h"
#include "match/room_menu.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/media/input_system.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/ui.h"
#include "player/auto_weapon_fire.h"
#include "player/first_person_controller.h"

#include "alloc_counter.h"

namespace kora {
namespace {

constexpr float kDt = 1.0f / 60;

class GunStandIn : public Component {
  public:
    Ref<gx_AutoWeaponFire> autoFire;
    int fired = 0;
    void Update() override {
        if (gx_AutoWeaponFire* a = autoFire.get()) fired += a->Fire();
    }
};

RuntimeOptions BenchOptions() {
    RuntimeOptions o;
    o.consoleLog = false;
    o.prefsPath = ":memory:";
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    return o;
}

// The controls, a local player with look and auto-fire, and a body 30 m to its side (the ray misses).
struct TouchScene {
    Runtime rt{BenchOptions()};
    Runtime::Scope scope{rt};
    RectTransform* stick = nullptr;

    TouchScene() {
        gx_GameData::Instance()->AutoWeaponFire = true;
        rt.CreateGameObject("UpdateManager")->AddComponent<gx_UpdateManager>();
        rt.CreateGameObject("Match")->AddComponent<gx_RoomMenu>();
        GameObject* controls = Instantiate("TouchControls");
        stick = controls->transform().Find("Stick")->gameObject().GetComponent<RectTransform>();
        GameObject* body = rt.CreateGameObject("Player");
        body->SetActive(false);
        GameObject* head = rt.CreateGameObject("Head");
        head->transform().SetParent(&body->transform(), false);
        head->SetTag("MainCamera");
        head->AddComponent<Camera>();
        body->AddComponent<gx_FirstPersonController>()->HeatRoot = &head->transform();
        auto* autoFire = body->AddComponent<gx_AutoWeaponFire>();
        body->AddComponent<GunStandIn>()->autoFire = autoFire;
        body->SetActive(true);
        GameObject* enemy = rt.CreateGameObject("Enemy");
        enemy->transform().SetPosition(Vector3(30, 1.6f, 10));
        enemy->SetTag("BodyPart");
        enemy->AddComponent<BoxCollider>();
        gx_EventHandler::PlayerLocalSpawnEvent();
        rt.Tick(kDt);
    }
};

void Frames(benchmark::State& state, bool fingers) {
    TouchScene scene;
    InputState& input = scene.rt.Service<InputSystem>().state();
    const Rect r = scene.stick->worldRect();
    const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    if (fingers) {
        input.TouchBegin(0, centre);
        input.TouchBegin(1, Vector2(700, 400));
    }
    for (int i = 0; i < 10; ++i)
        scene.rt.Tick(kDt);  // warm the scratch lists and queues
    int frame = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        if (fingers) {
            const float s = static_cast<float>(frame % 40) - 20;
            input.TouchMove(0, centre + Vector2(s * 3, 40));
            input.TouchMove(1, Vector2(700 + s * 4, 400 + s));
        }
        scene.rt.Tick(kDt);
        ++frame;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                            benchmark::Counter::kAvgIterations);
}

void BM_FrameWithTwoFingersLookingAndSteering(benchmark::State& state) {
    Frames(state, true);
}
void BM_FrameWithoutFingers(benchmark::State& state) {
    Frames(state, false);
}

BENCHMARK(BM_FrameWithTwoFingersLookingAndSteering);
BENCHMARK(BM_FrameWithoutFingers);

}  // namespace
}  // namespace kora

BENCHMARK_MAIN();
