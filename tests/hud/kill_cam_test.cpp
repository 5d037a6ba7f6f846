// The kill camera after the local player's death: what it looks at, how it orbits, how it changes target,
// and the panel that names the killer.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_data.h"
#include "hud/kill_cam.h"
#include "hud/kill_cam_ui.h"
#include "platform/engine/engine.h"
#include "platform/media/input.h"
#include "player/body_part_manager.h"
#include "player_cluster.h"

namespace kora::test {
namespace {

// Plays a four-client match and checks the kill camera of client 0: which target it settles on,
// whether it may orbit, and the limits it keeps. Most tests skip the death itself. They create the
// camera at a plain object used as the body, call SetTarget on it before its first frame, and read
// its fields after one step. The panel test instead lets a real hit kill the player and reads the
// texts that result.
constexpr int kDelta = 1, kRecon = 2;

struct KillCamera : ::testing::Test {
    // Clients 0 and 2 play for Delta, 1 and 3 for Recon, so player1, the killer in these tests, is
    // an enemy of the viewer.
    PlayerCluster c{{kDelta, kRecon, kDelta, kRecon}};
    GameObject* body = nullptr;  // stands for the dead player's body on client 0

    void SetUp() override {
        ASSERT_TRUE(c.Play());
        body = c.With(0, [&] { return c.runtime(0).CreateGameObject("YOU"); });
        body->transform().SetPosition(Vector3(5, 0, 5));
    }
    // A kill camera on client 0 aimed as a death would aim it; its Start runs on the next frame.
    gx_KillCam& Camera(net::Player view, DamageCause cause, const std::string& killer) {
        gx_KillCam* cam = c.With(0, [&] {
            GameObject* go = Instantiate("KillCam", body->transform().position(), Quaternion());
            gx_KillCam* k = go->GetComponent<gx_KillCam>();
            k->SetTarget(view, cause, killer, &body->transform());
            return k;
        });
        c.Step(1);
        return *cam;
    }
    net::Player PlayerOf(int j) { return c.client(j).LocalPlayer(); }
};

TEST_F(KillCamera, FollowsThePlayerKillerABotFoundByNameOrStaysOnTheBody) {
    // A bare object is enough here, as a bot killer is looked up by its name alone.
    GameObject* bot = c.With(0, [&] { return c.runtime(0).CreateGameObject("Bot Viper"); });
    struct Case {
        const char* what;
        net::Player view;
        DamageCause cause;
        std::string killer;
        Transform* target;
        // Separate from the target: the body is the target in the last two cases, but only the
        // self-inflicted one, whose killer was found, allows the orbit.
        bool orbit;
    } cases[] = {
        {"a player", PlayerOf(1), DamageCause::Player, "player1", &c.Health(0, 1)->transform(), true},
        {"a bot by name", net::Player(), DamageCause::Bot, "Bot Viper", &bot->transform(), true},
        {"a bot not found", net::Player(), DamageCause::Bot, "Bot Gone", &body->transform(), false},
        // The own player is found but the camera keeps turning about the body.
        {"self-inflicted", PlayerOf(0), DamageCause::FallDamage, "player0", &body->transform(), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gx_KillCam& cam = Camera(k.view, k.cause, k.killer);
        EXPECT_EQ(cam.target.get(), k.target);
        EXPECT_EQ(cam.canManipulate, k.orbit);
        // Removed and stepped before the next case, so that two kill cameras do not run side by
        // side.
        c.With(0, [&] { Destroy(&cam.gameObject()); });
        c.Step(1);
    }
}

TEST_F(KillCamera, FollowEnemiesOffKeepsTheBody) {
    // Switched off before the camera is created, so the aiming already sees it. The arguments
    // below are those of the player case above, where the killer became the target.
    c.With(0, [] { gx_GameData::Instance()->KillCamFollowEnemys = false; });
    gx_KillCam& cam = Camera(PlayerOf(1), DamageCause::Player, "player1");
    EXPECT_EQ(cam.target.get(), &body->transform());
    EXPECT_FALSE(cam.canManipulate);
    // The zoom-out ends 3 m from the body, looking at it.
    c.StepSeconds(1.2f);
    const Vector3 away = body->transform().position() - cam.transform().position();
    EXPECT_NEAR(away.magnitude(), 3.0f, 0.1f);
    // A dot product above 0.99 allows the view to be off by about 8 degrees.
    EXPECT_GT(Vector3::Dot(cam.transform().forward(), away.normalized()), 0.99f);
}

TEST_F(KillCamera, OrbitKeepsItsPitchAndDistanceInTheirLimits) {
    gx_KillCam& cam = Camera(PlayerOf(1), DamageCause::Player, "player1");
    ASSERT_TRUE(cam.canManipulate);
    // Clears the override after its frames; otherwise the axis would go on feeding the orbit
    // during the next hold and the final wait.
    auto hold = [&](const char* axis, float value, int frames) {
        c.With(0, [&] { Input::state().SetAxisOverride(axis, value); });
        c.Step(frames);
        c.With(0, [&] { Input::state().ClearAxisOverride(axis); });
    };
    // The pitch runs against the axis: a negative value raises y to 80, a positive one lowers it
    // to -20. The second hold has to cross the whole range of 100 degrees in its 100 frames.
    hold("Mouse Y", -2, 100);  // well past the upper limit
    EXPECT_FLOAT_EQ(cam.y, 80);
    hold("Mouse Y", 2, 100);
    EXPECT_FLOAT_EQ(cam.y, -20);
    // Scrolling forward pulls the camera in to 0.5, scrolling back pushes it out to 15, and that
    // last distance is the one measured below.
    hold("Mouse ScrollWheel", 1, 10);
    EXPECT_FLOAT_EQ(cam.distance, 0.5f);
    hold("Mouse ScrollWheel", -1, 10);
    EXPECT_FLOAT_EQ(cam.distance, 15);
    c.StepSeconds(1.2f);  // past the zoom-out: only the orbit places the camera
    // The orbit turns about a point 1 m above the target's position, so the distance is taken from
    // there.
    const Vector3 centre = cam.target->position() + Vector3(0, 1, 0);
    EXPECT_NEAR((cam.transform().position() - centre).magnitude(), 15, 0.01f);
}

TEST_F(KillCamera, ChangeTargetWrapsAndStaysInRangeAfterActorsLeave) {
    gx_KillCam& cam = Camera(PlayerOf(1), DamageCause::Player, "player1");
    // A reference to the live list and not a copy: shrinking it below changes what ChangeTarget
    // walks through.
    auto& actors = c.gm(0).OthersActorsInScene;
    ASSERT_EQ(actors.size(), 3u);
    auto step = [&](bool next) {
        c.With(0, [&] { cam.ChangeTarget(next); });
        return cam.CurrentTarget;
    };
    // A known start makes the walk 1, 2, then back to 0, and one step backwards from 0 gives 2.
    cam.CurrentTarget = 0;
    EXPECT_EQ(step(true), 1);
    EXPECT_EQ(step(true), 2);
    EXPECT_EQ(step(true), 0);
    EXPECT_EQ(step(false), 2);
    EXPECT_EQ(cam.target.get(), actors[2].Actor.get());
    actors.resize(1);  // two players went away
    // CurrentTarget is still 2 while one entry is left. Both directions have to land on 0, the
    // only valid index, instead of reading past the end.
    EXPECT_EQ(step(true), 0);
    EXPECT_EQ(step(false), 0);
    EXPECT_EQ(cam.target.get(), actors[0].Actor.get());
    Transform* before = cam.target.get();
    actors.clear();
    step(true);
    EXPECT_EQ(cam.target.get(), before) << "no actors, nothing changes";
}

TEST_F(KillCamera, PanelNamesTheKillerWithHealthAndWeapon) {
    // Client 1 shoots client 0. The 200 damage kills in one hit, and the killer, unhurt, is shown
    // with 100 health.
    c.Hit(1, 0, 200, "Spine", 0);
    c.Step(20);
    gx_KillCamUI* panel = c.With(0, [&] { return c.hud(0).KillCamPanel->GetComponent<gx_KillCamUI>(); });
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    // The expected name comes from the weapon data, so renaming the weapon does not break the
    // test; the panel writes it in capitals.
    const std::string gun =
        c.With(0, [] { return ToUpperInvariant(gx_GameData::Instance()->GetWeapon(0).Name); });
    EXPECT_EQ(panel->KillerNameText->text, "player1");
    EXPECT_EQ(panel->GunNameText->text, gun);
    EXPECT_EQ(panel->KillerHealthText->text, "HEALTH: 100");
    EXPECT_EQ(panel->KillCamSpectatingText->text, "<size=8>SPECTATING:</size>\nplayer1");
}

}  // namespace
}  // namespace kora::test
