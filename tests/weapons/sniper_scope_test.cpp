// The scope picture of the Recon's Longreach over the match cluster: it fades in while aimed, hides the
// weapon model and reads the distance, and fades out with the model back when the aim ends.
#include <gtest/gtest.h>

#include "core/player_properties.h"
#include "match/player_ui_bank.h"
#include "platform/ui/rect_transform.h"
#include "player/touch_helper.h"
#include "player_cluster.h"
#include "support/touch_driver.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/sniper_scope.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

TEST(SniperScope, FadesInWhileAimedHidesTheModelAndReadsTheDistance) {
    PlayerCluster c({kRecon, kDelta});
    c.With(0, [] { PlayerProperties::SavePlayerClass(PlayerClass::Recon); });
    ASSERT_TRUE(c.Play());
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
    auto tapAim = [&] {
        c.With(0, [&] { touch.Press(3, *aim); });
        c.Step();
        c.With(0, [&] { touch.Up(3); });
    };
    tapAim();
    c.Step(12);
    EXPECT_GT(picture->alpha, 0.9f);
    EXPECT_FALSE(model->activeSelf());
    const std::string& readout = scope->DistanceText.get()->text;
    EXPECT_NE(readout.find("<size=10>m</size>"), std::string::npos) << readout;
    EXPECT_GE(readout.find('<'), 2u) << "at least two digits: " << readout;

    tapAim();
    c.Step(12);
    EXPECT_LT(picture->alpha, 0.1f);
    EXPECT_TRUE(model->activeSelf());
    EXPECT_TRUE(scope->returnedAim);
}

}  // namespace
}  // namespace kora::test
