#pragma once
// A runtime on the game's content with the touch controls of the match scenes, the update dispatcher, an
// in-room menu and a local player whose head carries the player camera. Frames are ticked by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/event_handler.h"
#include "core/update_manager.h"
#include "match/room_menu.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/ui/ui.h"
#include "player/first_person_controller.h"
#include "player/joystick.h"
#include "player/player_weapons.h"
#include "player/touch_helper.h"
#include "player/touch_pad.h"
#include "support/touch_driver.h"

namespace kora::test {

// The player's weapons as the look and auto-fire see them, until the gun manager exists.
class WeaponsStandIn : public Component, public PlayerWeapons {
  public:
    bool hasWeapon = false;
    bool aimed = false;
    bool HasCurrentWeapon() const override { return hasWeapon; }
    bool IsCurrentWeaponAimed() const override { return hasWeapon && aimed; }
    void ThrwoCurrent(bool) override {}
};

inline RuntimeOptions PlayerOptions() {
    RuntimeOptions o;
    o.name = "player-test";
    o.consoleLog = false;
    o.prefsPath = ":memory:";
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    return o;
}

class PlayerTest : public ::testing::Test {
  protected:
    static constexpr float kDt = 0.02f;

    PlayerTest() {
        rt.CreateGameObject("UpdateManager")->AddComponent<gx_UpdateManager>();
        menu = rt.CreateGameObject("Match")->AddComponent<gx_RoomMenu>();
        controls = Instantiate("TouchControls");
        EXPECT_NE(controls, nullptr);
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            rt.Tick(kDt);
    }

    // The local player spawns: the controls show.
    void Spawn() { gx_EventHandler::PlayerLocalSpawnEvent(); }

    // A local player object: body, head (the look's camera holder) with the player camera, weapons stand-in.
    GameObject* MakePlayer(Vector3 at = Vector3::zero) {
        GameObject* body = rt.CreateGameObject("Player");
        body->SetActive(false);
        body->transform().SetPosition(at);
        GameObject* head = rt.CreateGameObject("Head");
        head->transform().SetParent(&body->transform(), false);
        head->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
        head->SetTag("MainCamera");
        camera = head->AddComponent<Camera>();
        weapons = body->AddComponent<WeaponsStandIn>();
        controller = body->AddComponent<gx_FirstPersonController>();
        controller->HeatRoot = &head->transform();
        player = body;
        return body;
    }

    RectTransform& Rect(std::string_view path) {
        GameObject* go = controls->transform().Find(path) != nullptr
                             ? &controls->transform().Find(path)->gameObject()
                             : nullptr;
        EXPECT_NE(go, nullptr) << path;
        return *go->GetComponent<RectTransform>();
    }
    gx_Joystick& stick() { return *Rect("Stick").GetComponent<gx_Joystick>(); }
    gx_TouchHelper& helper() { return *gx_TouchHelper::Instance(); }
    gx_TouchPad& pad() { return *gx_TouchPad::Instance(); }

    size_t Logged(LogLevel level, std::string_view needle) {
        size_t n = 0;
        for (const LogLine& l : rt.log().captured())
            n += l.level == level && l.text.find(needle) != std::string::npos;
        return n;
    }

    // Offline room of `mode`, the local player on `team`.
    void EnterRoom(const std::string& mode, const std::string& team) {
        auto& client = net::NetworkClient::Get();
        client.SetNickName("Me");
        client.SetOfflineMode(true);
        for (int i = 0; i < 50 && !client.IsConnectedAndReady(); ++i)
            Frames();
        net::RoomOptions options;
        options.CustomRoomProperties["GameMode"] = net::Value(mode);
        client.CreateRoom("Test", options);
        for (int i = 0; i < 50 && !client.InRoom(); ++i)
            Frames();
        ASSERT_TRUE(client.InRoom());
        client.LocalPlayer().SetCustomProperties({{"Team", net::Value(team)}});
        Frames(2);
    }

    Runtime rt{PlayerOptions()};
    Runtime::Scope scope{rt};
    TouchDriver touch{rt};
    gx_RoomMenu* menu = nullptr;
    GameObject* controls = nullptr;
    GameObject* player = nullptr;
    Camera* camera = nullptr;
    WeaponsStandIn* weapons = nullptr;
    gx_FirstPersonController* controller = nullptr;
};

}  // namespace kora::test
