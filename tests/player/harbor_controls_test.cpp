// Harbor carries the touch controls: hidden until the local player spawns, then every button is covered by
// an ignore-zone, so no finger that starts on a control turns the camera.

#include "player/touch_bloquer.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

TEST(HarborControls, ShowOnSpawnAndEveryControlIgnoresItsFinger) {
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
    client.CreateRoom("Harbor", options);
    for (int i = 0; i < 50 && !client.InRoom(); ++i)
        rt.Tick(0.02f);
    ASSERT_TRUE(client.InRoom());
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Harbor"));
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

}  // namespace
}  // namespace kora::test
