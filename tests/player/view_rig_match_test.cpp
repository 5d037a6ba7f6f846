// The shipped soldiers' first-person rig in a match: the view pivots sit between the look's head and the
// camera, the camera announces itself as the rendering camera, the stored effect switches and the panel's
// changes reach the player and the weapon camera, every first-person weapon model has its sprint pose, and
// a remote copy still finds the rig's scripts by their paths.
#include <gtest/gtest.h>

#include "core/event_handler.h"
#include "core/properties_keys.h"
#include "lobby/player_settings.h"
#include "platform/engine/prefs_store.h"
#include "platform/media/post_processing.h"
#include "player/camera_shaker.h"
#include "player/player_settings.h"
#include "player_cluster.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/weapon_movements.h"

namespace kora::test {
namespace {

TEST(ViewRigMatch, TheSoldiersRigShakesTheCameraAndCarriesTheStoredSwitchesToBothCameras) {
    PlayerCluster c({1, 2});
    // Client 0 switched bloom and ambient occlusion off in an earlier match; client 1 never touched them.
    c.With(0, [] {
        EffectSwitches fx = EffectSwitches::Load(true);
        fx.SetBloom(false);
        fx.SetAmbientOcclusion(false);
        fx.SetMotionBlur(false);
    });
    ASSERT_TRUE(c.Play());
    c.StepSeconds(1);

    struct Seen {
        bool ao, blur, bloom, chromatic;
    };
    const Seen expected[] = {{false, false, false, true}, {true, true, true, true}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        c.With(i, [&] {
            GameObject* me = c.gm(i).OurPlayer.get();
            ASSERT_NE(me, nullptr);
            Camera* camera = me->GetComponent<gx_PlayerSettings>()->PlayerCamera.get();
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(c.gm(i).CameraRendered(), camera) << "announced after half a second";
            auto* shaker = camera->GetComponent<gx_CameraShaker>();
            ASSERT_NE(shaker, nullptr);
            // Look and crouch on FirstPerson, then the bob's and the tilt's pivots, then the camera at rest.
            Transform* tilt = camera->transform().parent();
            ASSERT_NE(tilt, nullptr);
            EXPECT_EQ(tilt->name(), "HeadTilt");
            EXPECT_EQ(tilt->parent()->name(), "HeadBob");
            EXPECT_EQ(tilt->parent()->parent()->name(), "FirstPerson");
            EXPECT_NEAR(camera->transform().position().y - me->transform().position().y, 1.6f, 0.1f);

            PostProcessing* player = shaker->PostEffect.get();
            PostProcessing* weapon = shaker->SecondPostEffect.get();
            ASSERT_NE(player, nullptr);
            ASSERT_NE(weapon, nullptr);
            EXPECT_EQ(weapon->gameObject().name(), "WeaponCamera");
            EXPECT_EQ(player->ambientOcclusion, expected[i].ao);
            EXPECT_EQ(weapon->motionBlur, expected[i].blur);
            EXPECT_EQ(weapon->bloom, expected[i].bloom);
            EXPECT_EQ(weapon->chromaticAberration, expected[i].chromatic);

            std::vector<gx_Gun*> guns;
            me->GetComponentsInChildren<gx_Gun>(guns, true);
            EXPECT_GE(guns.size(), 10u);
            for (gx_Gun* gun : guns) {
                Transform* model = gun->transform().Find("Model");
                ASSERT_NE(model, nullptr) << gun->name();
                EXPECT_NE(model->GetComponent<gx_WeaponMovements>(), nullptr) << gun->name();
            }
        });
    }

    // A hit's shake moves client 0's camera and leaves it at rest once over; the other client's stays still.
    Camera* camera = c.With(
        0, [&] { return c.gm(0).OurPlayer.get()->GetComponent<gx_PlayerSettings>()->PlayerCamera.get(); });
    c.With(0, [] { gx_EventHandler::PlayerLocalShakeEvent(1, 0.5f, 0.25f, false); });
    c.Step(5);
    c.With(0, [&] { EXPECT_NE(camera->transform().localPosition(), Vector3::zero); });
    c.StepSeconds(1);
    c.With(0, [&] {
        EXPECT_EQ(camera->transform().localPosition(), Vector3::zero);
        EXPECT_EQ(camera->transform().localRotation(), Quaternion::identity);
    });

    // The panel's change reaches both cameras at once.
    c.With(0, [&] {
        EffectSwitches::Load(false).SetBloom(true);
        auto* shaker = camera->GetComponent<gx_CameraShaker>();
        EXPECT_TRUE(shaker->SecondPostEffect.get()->bloom);
        EXPECT_FALSE(shaker->PostEffect.get()->ambientOcclusion) << "still the stored choice";
    });

    // The remote copies resolved every script path through the rig.
    for (int i = 0; i < 2; ++i)
        c.With(i, [&] {
            for (const LogLine& l : Runtime::Get().log().captured())
                EXPECT_EQ(l.text.find("gx_ThrowKits"), std::string::npos) << l.text;
        });
}

}  // namespace
}  // namespace kora::test
