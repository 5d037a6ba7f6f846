// The scope picture of the Recon's Longreach over the match cluster: it fades in while aimed, hides the
// weapon model and reads the distance, and fades out with the model back when the aim ends.
#include <gtest/gtest.h>

#include "core/player_properties.h"
#include "match/player_ui_bank.h"
#include "platform/ui/rect_transform.h"
#include "player/touch_helper.h"
#include "player_cluster.h"
#include "scope_fixture.h"
#include "support/touch_driver.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/sniper_scope.h"

namespace kora::test {
namespace {

// Client 0 plays Recon in the match test below, as that is the team whose class starts with the
// scoped rifle.
constexpr int kDelta = 1, kRecon = 2;

TEST(SniperScope, FadesInWhileAimedHidesTheModelAndReadsTheDistance) {
    PlayerCluster c({kRecon, kDelta});
    // Saved before Play, since the loadout is chosen when the player spawns.
    c.With(0, [] { PlayerProperties::SavePlayerClass(PlayerClass::Recon); });
    ASSERT_TRUE(c.Play());
    // Each lookup is checked, so a missing manager, gun or scope ends in the one assertion below
    // and not in a crash.
    gx_SniperScope* scope = c.With(0, [&] {
        auto* guns = c.gm(0).OurPlayer.get()->GetComponentInChildren<gx_GunManager>(true);
        gx_Gun* gun = guns != nullptr ? guns->GetCurrentWeapon() : nullptr;
        return gun != nullptr ? gun->GetComponent<gx_SniperScope>() : nullptr;
    });
    ASSERT_NE(scope, nullptr) << "the Recon's first weapon is the scoped Longreach";
    CanvasGroup* picture = scope->Alpha.get();
    ASSERT_NE(picture, nullptr);
    GameObject* model = scope->OnScopeDisable.front().get();
    EXPECT_TRUE(model->activeSelf());

    TouchDriver touch(c.runtime(0));
    RectTransform* aim = c.With(0, [] {
        Transform* t = gx_TouchHelper::Instance()->transform().root().Find("Aim");
        return t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    });
    ASSERT_NE(aim, nullptr);
    // The same tap starts and ends the aim. The step between press and release gives the press a
    // frame of its own.
    auto tapAim = [&] {
        c.With(0, [&] { touch.Press(3, *aim); });
        c.Step();
        c.With(0, [&] { touch.Up(3); });
    };
    tapAim();
    // When a fifth of the gap closes each frame, 11 frames leave 0.086 and 10 leave 0.107. The
    // fade therefore needs at least 11 of these steps to get past 0.9.
    c.Step(12);
    EXPECT_GT(picture->alpha, 0.9f);
    EXPECT_FALSE(model->activeSelf());
    const std::string& readout = scope->DistanceText.get()->text;
    EXPECT_NE(readout.find("<size=10>m</size>"), std::string::npos) << readout;
    // The position of the first bracket equals the number of characters before the unit: "08"
    // gives 2. The check above has already made sure that the bracket is there.
    EXPECT_GE(readout.find('<'), 2u) << "at least two digits: " << readout;

    tapAim();
    c.Step(12);
    EXPECT_LT(picture->alpha, 0.1f);
    EXPECT_TRUE(model->activeSelf());
    EXPECT_TRUE(scope->returnedAim);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// The scope on a bare gun at 60 frames per second, its state set by hand.
class SniperScopeFrames : public ScopeFixture {
  protected:
    // The HUD bank with the picture and the readout is built before the gun is activated, so the
    // scope can find them when it starts. The picture carries the group whose alpha the tests
    // read, and the readout is its child.
    SniperScopeFrames() {
        GameObject* hud = rt.CreateGameObject("HUD");
        auto* bank = hud->AddComponent<gx_PlayerUIBank>();
        GameObject* picture = rt.CreateGameObject("SniperScope");
        picture->transform().SetParent(&hud->transform(), false);
        bank->SniperScope = picture->AddComponent<Image>();
        group = picture->AddComponent<CanvasGroup>();
        GameObject* readout = rt.CreateGameObject("Distance");
        readout->transform().SetParent(&picture->transform(), false);
        distance = readout->AddComponent<Text>();
        GameObject* go = MakeGun("Gun_Longreach");
        gun->Info.Name = "Longreach";
        gun->AimPosition = Vector3(0, -0.1f, 0.3f);
        sniper = go->AddComponent<gx_SniperScope>();
        sniper->Scope = "sniper_scope";
        go->SetActive(true);
    }

    gx_SniperScope* sniper = nullptr;
    CanvasGroup* group = nullptr;
    Text* distance = nullptr;
};

// Checks the pace of the fade frame by frame in both directions, then that a reload keeps it from
// starting.
TEST_F(SniperScopeFrames, EachFrameClosesAFifthOfTheGapAndAReloadShowsNothing) {
    Frames();
    gun->isAimed = true;
    Frames(10);
    // A fifth of the gap per frame leaves 0.8 to the power of 10, about 0.107, so the alpha is
    // near 0.893.
    EXPECT_NEAR(group->alpha, 0.89f, 0.005f);
    // Sets full opacity directly, so the fade out starts from exactly 1. It then stands at 0.107
    // after 10 frames and at 0.086 after 11, which is why the limit of 0.1 falls between the two.
    sniper->m_alpha = 1;
    gun->isAimed = false;
    Frames(10);
    EXPECT_GE(group->alpha, 0.1f) << "still showing on the 10th frame of the fade";
    Frames();
    EXPECT_LT(group->alpha, 0.1f) << "below 0.1 on the 11th";

    // Starts again from exactly zero, so any rise during the 30 frames would show in the
    // comparison.
    sniper->m_alpha = 0;
    gun->isAimed = true;
    gun->isReloading = true;
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0) << "aiming while reloading shows no scope";
}

TEST_F(SniperScopeFrames, TheFirstDrawPutsTheModelAtTheAimPositionOnce) {
    Frames();
    // The first frame runs unaimed, so placing the model here does not depend on an aim having
    // taken place.
    EXPECT_EQ(gun->transform().localPosition(), gun->AimPosition);
    EXPECT_TRUE(sniper->returnedAim);
    gun->transform().SetLocalPosition(Vector3::zero);  // where the gun's aim step would carry it
    // Five more frames must leave the new position alone. If the scope wrote the aim position each
    // frame, it would fight the gun's own movement.
    Frames(5);
    EXPECT_EQ(gun->transform().localPosition(), Vector3::zero) << "only once until the next scoped frame";
}

TEST_F(SniperScopeFrames, TheReadoutShowsTheLastDistanceInWholeMetresWithTwoDigitsAtLeast) {
    struct Case {
        float metres;
        const char* shown;
    };
    // The middle case shows both rules at once: 7.6 is rounded up to 8, where cutting off would
    // give 7, and is then padded to "08". The last case shows that two digits are a minimum and
    // not a limit.
    for (const Case k : {Case{0, "00"}, Case{7.6f, "08"}, Case{123.4f, "123"}}) {
        // The distance is set by hand and one frame is run, so the text tested is what the scope
        // makes of a stored distance without taking aim.
        sniper->m_dist = k.metres;
        Frames();
        EXPECT_EQ(distance->text, std::string(k.shown) + "<size=10>m</size>") << k.metres;
    }
}

}  // namespace
}  // namespace kora::test
