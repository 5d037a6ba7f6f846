// The camera look driven by the look finger: yaw on the body, pitch on the head, inversions, the pitch
// clamp, and the sensitivity the in-room menu gives while a weapon is held or aimed.

#include "player_fixture.h"

namespace kora::test {
namespace {

constexpr Vector2 kFreeSpot(640, 200);

class MouseLookTest : public PlayerTest {
  protected:
    MouseLookTest() {
        MakePlayer();
        player->SetActive(true);
        Spawn();
        Frames();
        touch.Down(1, kFreeSpot);
        Frames();
    }
    MouseLook& look() { return controller->m_MouseLook; }
    Transform& head() { return camera->transform(); }
    // Turns by (yaw, pitch) degrees in one frame at the look's sensitivity; pitch up is positive.
    void Turn(float yaw, float pitch) {
        touch.Look(1, yaw, pitch, look().XSensitivity, kDt);
        Frames();
    }
    // Puts the finger back near its start when it has travelled far, as a player would.
    void Regrip() {
        touch.Up(1);
        Frames();
        touch.Down(1, kFreeSpot);
        Frames();
    }
    float Yaw() { return Mathf::DeltaAngle(0, player->transform().localEulerAngles().y); }
    float Pitch() { return Mathf::DeltaAngle(0, head().localEulerAngles().x); }
};

TEST_F(MouseLookTest, FingerMovementTurnsBodyAndHeadWithBothInversions) {
    struct Case {
        const char* name;
        bool invertH, invertV, smooth;
        float yaw, pitch;          // driven, pitch up positive
        float bodyYaw, headPitch;  // expected
    };
    const Case cases[] = {
        {"plain", false, false, false, 10, 5, 10, -5},
        {"horizontal inverted", true, false, false, 10, 5, -10, -5},
        {"vertical inverted", false, true, false, -8, 6, -8, 6},
        {"both inverted", true, true, false, -4, -3, 4, -3},
        {"smoothing asked for: touch input still lands at once", false, false, true, 7, 2, 7, -2},
    };
    for (const Case& c : cases) {
        look().InvertHorizontal = c.invertH;
        look().InvertVertical = c.invertV;
        look().smooth = c.smooth;
        const float yaw0 = Yaw(), pitch0 = Pitch();
        Turn(c.yaw, c.pitch);
        EXPECT_NEAR(Mathf::DeltaAngle(yaw0, Yaw()), c.bodyYaw, 0.05f) << c.name;
        EXPECT_NEAR(Pitch() - pitch0, c.headPitch, 0.05f) << c.name;
        EXPECT_NEAR(head().localEulerAngles().y, 0, 0.05f) << c.name << ": the head only pitches";
        Turn(0, 0);  // a still finger turns nothing
        EXPECT_NEAR(Mathf::DeltaAngle(yaw0, Yaw()), c.bodyYaw, 0.05f) << c.name;
        Regrip();
    }
}

TEST_F(MouseLookTest, PitchStopsAtTheClampBothWays) {
    for (int i = 0; i < 6; ++i) {
        Turn(0, 30);  // up: 180 degrees asked in all
        if (i % 2 == 1) Regrip();
    }
    EXPECT_NEAR(Pitch(), look().MinimumX, 0.1f);
    Turn(0, -10);  // the first move back down takes effect at once, nothing is stored beyond the clamp
    EXPECT_NEAR(Pitch(), look().MinimumX + 10, 0.1f);
    Regrip();
    for (int i = 0; i < 6; ++i) {
        Turn(0, -40);
        if (i % 2 == 1) Regrip();
    }
    EXPECT_NEAR(Pitch(), look().MaximumX, 0.1f);

    look().MinimumX = -30;
    look().MaximumX = 45;
    Turn(0, -20);
    EXPECT_NEAR(Pitch(), 45, 0.1f);
    Regrip();
    for (int i = 0; i < 4; ++i)
        Turn(0, 25);
    EXPECT_NEAR(Pitch(), -30, 0.1f);
}

TEST_F(MouseLookTest, SensitivityComesFromTheMenuOnlyWhileAWeaponIsHeld) {
    menu->m_sensitive = 4;
    menu->SensitivityAim = 1;
    menu->imh = true;
    Turn(10, 0);
    EXPECT_EQ(look().XSensitivity, 2) << "no weapon: the look keeps its own values";
    EXPECT_FALSE(look().InvertHorizontal);

    weapons->hasWeapon = true;
    const float yaw0 = Yaw();
    // The finger moves for sensitivity 2; the menu's 4 turns twice as far, inverted.
    touch.Look(1, 5, 0, 2, kDt);
    Frames();
    EXPECT_EQ(look().XSensitivity, 4);
    EXPECT_EQ(look().YSensitivity, 4);
    EXPECT_TRUE(look().InvertHorizontal);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw0, Yaw()), -10, 0.05f);

    weapons->aimed = true;
    const float yaw1 = Yaw();
    touch.Look(1, 5, 0, 2, kDt);
    Frames();
    EXPECT_EQ(look().XSensitivity, 1);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw1, Yaw()), -2.5f, 0.05f);
}

TEST_F(MouseLookTest, AFingerBegunOnAControlNeverTurnsTheView) {
    touch.Up(1);
    Frames();
    const Quaternion body = player->transform().localRotation();
    const Quaternion view = head().localRotation();
    touch.Press(2, Rect("Jump"));
    Frames();
    for (int i = 0; i < 4; ++i) {
        touch.Look(2, -15, 10, look().XSensitivity, kDt);  // dragged off the button across the screen
        Frames();
    }
    EXPECT_EQ(player->transform().localRotation(), body);
    EXPECT_EQ(head().localRotation(), view);
}

}  // namespace
}  // namespace kora::test
