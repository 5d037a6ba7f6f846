// Every map of the catalogue carries the touch controls: hidden until the local player spawns, then every
// control is covered by an ignore-zone, so no finger that starts on one turns the camera.

#include "core/game_data.h"
#include "player/touch_bloquer.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

std::vector<std::string> Maps() {
    Runtime rt{PlayerOptions()};
    Runtime::Scope scope{rt};
    std::vector<std::string> names;
    if (const gx_GameData* data = gx_GameData::Instance())
        for (const SceneInfo& s : data->AllScenes)
            names.push_back(s.RealSceneName);
    return names;
}

class MapControls : public ::testing::TestWithParam<std::string> {};

TEST_P(MapControls, ShowOnSpawnAndEveryControlIgnoresItsFinger) {
    const std::string map = GetParam();
    Runtime rt{PlayerOptions()};
    Runtime::Scope scope{rt};
    // In a room, as the lobby leaves it: outside one the match scene returns to the menu.
    auto& client = net::NetworkClient::Get();
    client.SetNickName("Me");
    client.SetOfflineMode(true);
    for (int i = 0; i < 50 && !client.IsConnectedAndReady(); ++i)
        rt.Tick(0.02f);
    net::RoomOptions options;
    options.CustomRoomProperties["GameMode"] = net::Value(std::string("TDM"));
    client.CreateRoom(map, options);
    for (int i = 0; i < 50 && !client.InRoom(); ++i)
        rt.Tick(0.02f);
    ASSERT_TRUE(client.InRoom());
    ASSERT_TRUE(rt.scenes().LoadSceneNow(map));
    rt.Tick(0.02f);
    GameObject* controls = rt.scenes().Find("TouchControls");
    ASSERT_NE(controls, nullptr);
    auto* canvas = controls->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->enabled());
    ASSERT_NE(gx_TouchHelper::Instance(), nullptr);
    ASSERT_NE(gx_TouchPad::Instance(), nullptr);

    gx_EventHandler::PlayerLocalSpawnEvent();
    EXPECT_TRUE(canvas->enabled());
    TouchDriver touch(rt);
    int finger = 0;
    for (const char* control : {"Stick", "Fire", "Aim", "Reload", "Jump", "Crouch", "Kit", "Pause"}) {
        Transform* t = controls->transform().Find(control);
        ASSERT_NE(t, nullptr) << control;
        EXPECT_NE(t->gameObject().GetComponent<gx_TouchBloquer>(), nullptr) << control;
        touch.Press(finger, *t->gameObject().GetComponent<RectTransform>());
        rt.Tick(0.02f);
        touch.MoveTo(finger, touch.position(finger) + Vector2(-30, 25));
        rt.Tick(0.02f);
        EXPECT_EQ(gx_TouchPad::Instance()->m_TouchID, -1) << control;
        ++finger;
    }
    EXPECT_EQ(gx_TouchHelper::Instance()->ActiveIgnoreTouches.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, MapControls, ::testing::ValuesIn(Maps()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kora::test
