// The first versions of the crosshair and the weapon sway that the gun will drive: the shot widening rate,
// blocking, shape ids, and the sway amount the aim sets and restores.

#include "player/crosshair.h"
#include "player/delay_smooth.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

TEST_F(PlayerTest, CrosshairWidensAtMostOncePerRateAndHonoursItsBlock) {
    auto* cross = rt.CreateGameObject("Crosshair")->AddComponent<gx_UCrosshair>();
    Frames();
    // Shots at 0, 0.04 and 0.12 s after the first: the second is within the 0.1 s rate.
    const int framesBetween[] = {0, 2, 4};
    const int widenings[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        Frames(framesBetween[i]);
        cross->OnFire();
        EXPECT_EQ(cross->Widenings, widenings[i]) << "shot " << i;
    }

    cross->Block = true;
    cross->Show(false);
    EXPECT_TRUE(cross->Shown) << "blocked: Show does nothing";
    cross->Block = false;
    cross->Show(false);
    EXPECT_FALSE(cross->Shown);

    cross->Change(2);
    cross->Change(4);
    cross->Change(-1);
    EXPECT_EQ(cross->currentCross, 2);
    EXPECT_EQ(Logged(LogLevel::Warning, "the id is more bigger that cross hair list length!"), 2u);

    cross->OnAim(true);
    cross->OnCrouch(true);
    gx_EventHandler::PlayerLocalDeathEvent();
    EXPECT_FALSE(cross->isAim);
    EXPECT_FALSE(cross->isCrouch);
}

TEST_F(PlayerTest, SwayAmountReturnsToItsRestingValue) {
    GameObject* holder = rt.CreateGameObject("Holder");
    holder->SetActive(false);
    auto* sway = holder->AddComponent<gx_DelaySmooth>();
    sway->MovementAmount = 1.5f;
    holder->SetActive(true);
    EXPECT_EQ(sway->Amount(), 1.5f);
    sway->SetAmount(0.2f);
    sway->Smoothness = 7.5f;
    sway->ResetSettings();
    EXPECT_EQ(sway->Amount(), 1.5f);
    EXPECT_EQ(sway->Smoothness, 7.5f) << "the gun restores the smoothness itself";
}

}  // namespace
}  // namespace kora::test
