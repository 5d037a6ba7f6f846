// The on-screen controls played with fingers: the stick, the ignore-zones, the fire button and the choice
// of the look finger.

#include "player/touch_bloquer.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

// Plays the on-screen controls with simulated fingers and checks which control owns each finger. A
// finger begun on a control goes onto the touch helper's ignore list, GetUsableTouch chooses among
// the others, and the touch pad turns the chosen finger's movement into look deltas, while the
// stick follows the finger that took it. Tests that need visible controls call Spawn first, and
// finger input is followed by a ticked frame before its effect is checked.
constexpr Vector2 kFreeSpot(700, 420);  // nothing of the controls lies here
constexpr Vector2 kOtherSpot(900, 500);

TEST_F(PlayerTest, ControlsAppearWithTheLocalPlayer) {
    Frames();
    touch.Press(2, Rect("Fire"));
    Frames();
    EXPECT_FALSE(helper().FireDown) << "hidden controls take no finger";
    EXPECT_EQ(gx_TouchHelper::GetUsableTouch(), 2) << "so that finger may look";
    // The finger is lifted before the spawn so that the next press begins on visible controls.
    touch.Up(2);
    Frames(2);

    Spawn();
    touch.Press(2, Rect("Fire"));
    Frames();
    EXPECT_TRUE(helper().FireDown);
    // An id of -1 means no look finger: now that the button is visible, the same finger is
    // withheld from the look.
    EXPECT_EQ(pad().m_TouchID, -1);
    touch.Up(2);
    Frames();
    EXPECT_FALSE(helper().FireDown);
}

TEST_F(PlayerTest, StickReadsTheFingerOverItsBackgroundClampedToUnitLength) {
    Spawn();
    Frames();
    RectTransform& back = Rect("Stick");
    RectTransform& knob = Rect("Stick/Knob");
    const Vector2 size = back.size();
    const float edge = stick().EdgeWidth;
    struct Case {
        const char* name;
        Vector2 wanted;
        Vector3 input;
    };
    // Screen y becomes input z, and the clamp works on the length, not per axis: {2, 2} has length
    // 2.83 and shrinks to 0.707 on each axis, while {-0.6, -0.6} has length 0.85 and passes
    // unchanged.
    const Case cases[] = {
        {"right edge", {1, 0}, {1, 0, 0}},
        {"half forward", {0, 0.5f}, {0, 0, 0.5f}},
        {"left back corner inside", {-0.6f, -0.6f}, {-0.6f, 0, -0.6f}},
        {"beyond the right edge", {3, 0}, {1, 0, 0}},
        {"beyond the corner", {2, 2}, {0.70710678f, 0, 0.70710678f}},
        {"centre", {0, 0}, {0, 0, 0}},
    };
    touch.GrabStick(0, back);
    Frames();
    EXPECT_EQ(stick().lastId, 0);
    EXPECT_EQ(stick().InputVector(), Vector3::zero);
    for (const Case& c : cases) {
        touch.Steer(0, back, c.wanted);
        Frames();
        const Vector3 in = stick().InputVector();
        EXPECT_NEAR(in.x, c.input.x, 1e-3f) << c.name;
        EXPECT_EQ(in.y, 0.0f) << c.name;
        EXPECT_NEAR(in.z, c.input.z, 1e-3f) << c.name;
        EXPECT_LE(in.magnitude(), 1.0f + 1e-5f) << c.name;
        // The knob is drawn from the clamped input, so a finger far outside the background cannot
        // drag it past size times EdgeWidth.
        EXPECT_NEAR(knob.anchoredPosition.x, c.input.x * size.x * edge, 0.05f) << c.name;
        EXPECT_NEAR(knob.anchoredPosition.y, c.input.z * size.y * edge, 0.05f) << c.name;
        EXPECT_FLOAT_EQ(stick().Horizontal(), in.x);
        EXPECT_FLOAT_EQ(stick().Vertical(), in.z);
    }
    // The last case left the stick centred, so it is deflected again; otherwise the zeros after
    // the lift would prove nothing.
    touch.Steer(0, back, {1, 0});
    Frames();
    touch.Up(0);
    Frames();
    EXPECT_EQ(stick().InputVector(), Vector3::zero);
    EXPECT_EQ(knob.anchoredPosition, Vector2::zero);
    EXPECT_EQ(stick().lastId, gx_Joystick::kFree);
}

TEST_F(PlayerTest, StickFollowsOnlyTheFingerThatTookIt) {
    Spawn();
    Frames();
    RectTransform& back = Rect("Stick");
    touch.GrabStick(0, back);
    Frames();
    touch.Steer(0, back, {0, 1});
    // This finger starts left of the centre and is dragged further left, so reading it by mistake
    // would show up as a negative Horizontal.
    touch.Down(1, TouchDriver::Centre(back) + Vector2(-40, 0));  // a second finger on the stick
    Frames();
    touch.MoveTo(1, TouchDriver::Centre(back) + Vector2(-120, 0));
    Frames();
    EXPECT_NEAR(stick().Vertical(), 1.0f, 1e-3f);
    EXPECT_NEAR(stick().Horizontal(), 0.0f, 1e-3f);
    touch.Up(1);
    Frames();
    EXPECT_EQ(stick().lastId, 0) << "the other finger's lift does not free the stick";
    EXPECT_NEAR(stick().Vertical(), 1.0f, 1e-3f);
}

TEST_F(PlayerTest, AFingerBegunOnAnIgnoreZoneNeverLooksEvenAlone) {
    Spawn();
    Frames();
    // The look finger moves first, so the pad holds deltas; then it lifts, leaving zeros.
    touch.Down(1, kFreeSpot);
    Frames();
    touch.MoveTo(1, kFreeSpot + Vector2(30, 10));
    Frames();
    EXPECT_EQ(pad().m_TouchID, 1);
    EXPECT_FLOAT_EQ(pad().Horizontal, 30);
    EXPECT_FLOAT_EQ(pad().Vertical, 10);
    touch.Up(1);
    Frames(2);

    // A finger on the reload button, alone on the screen, dragged across the free area.
    touch.Press(3, Rect("Reload"));
    Frames();
    // Each pass moves the finger by (-60, -20), so a look that picked it up in any frame would
    // report a delta other than zero.
    for (int i = 0; i < 5; ++i) {
        touch.MoveTo(3, touch.position(3) + Vector2(-60, -20));
        Frames();
        EXPECT_EQ(gx_TouchHelper::GetUsableTouch(), -1);
        EXPECT_EQ(pad().m_TouchID, -1);
        EXPECT_EQ(pad().Horizontal, 0);
        EXPECT_EQ(pad().Vertical, 0);
    }
    EXPECT_EQ(helper().ActiveIgnoreTouches, std::vector<int>{3});
    touch.Up(3);
    Frames();
    EXPECT_TRUE(helper().ActiveIgnoreTouches.empty());
    // The ignore zone warns about an id it already holds or never had, so silence means the press
    // and the lift were each registered once.
    EXPECT_EQ(Logged(LogLevel::Warning, "Touch "), 0u);
}

TEST_F(PlayerTest, TheFirstUsableFingerKeepsTheLookUntilLifted) {
    Spawn();
    Frames();
    touch.GrabStick(0, Rect("Stick"));
    touch.Down(1, kFreeSpot);
    Frames();
    touch.Down(2, kOtherSpot);
    Frames();
    EXPECT_EQ(pad().m_TouchID, 1) << "the stick's finger is ignored, finger 1 came first";

    // Stick and look at once: each reads its own finger.
    touch.Steer(0, Rect("Stick"), {0.5f, 0});
    touch.MoveTo(1, kFreeSpot + Vector2(12, -4));
    // The large jump of the waiting finger would stand out in the look deltas if the pad mixed the
    // two fingers.
    touch.MoveTo(2, kOtherSpot + Vector2(200, 200));
    Frames();
    EXPECT_NEAR(stick().Horizontal(), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(pad().Horizontal, 12);
    EXPECT_FLOAT_EQ(pad().Vertical, -4);

    touch.Up(1);
    Frames();
    // Finger 2 has already travelled (200, 200) while it was waiting. The pad must report only the
    // new (5, 6) after the handover; counting the old travel would make the view jump.
    touch.MoveTo(2, touch.position(2) + Vector2(5, 6));
    Frames();
    EXPECT_EQ(pad().m_TouchID, 2);
    EXPECT_FLOAT_EQ(pad().Horizontal, 5);
    EXPECT_FLOAT_EQ(pad().Vertical, 6);

    touch.Down(1, kFreeSpot);  // back down: finger 2 keeps the look
    Frames(2);
    EXPECT_EQ(pad().m_TouchID, 2);
    EXPECT_NEAR(stick().Horizontal(), 0.5f, 1e-3f);
}

TEST_F(PlayerTest, ButtonsRaiseTheirTouchEventsAndTheFireButtonIsHeld) {
    Spawn();
    Frames();
    int fired = 0, reloads = 0, jumps = 0, crouches = 0, kits = 0, pauses = 0;
    gx_TouchHelper::OnFireClick().Add([&] { ++fired; });
    gx_TouchHelper::OnReload().Add([&] { ++reloads; });
    gx_TouchHelper::OnJump().Add([&] { ++jumps; });
    gx_TouchHelper::OnCrouch().Add([&] { ++crouches; });
    gx_TouchHelper::OnKit().Add([&] { ++kits; });
    gx_TouchHelper::OnPause().Add([&] { ++pauses; });
    const struct {
        const char* button;
        int* count;
    } taps[] = {{"Fire", &fired},      {"Reload", &reloads}, {"Jump", &jumps},
                {"Crouch", &crouches}, {"Kit", &kits},       {"Pause", &pauses}};
    // Each count is checked right after its own tap. Fire is tapped here too, which is why `fired`
    // is still expected to be 1 after the held press at the end.
    for (const auto& t : taps) {
        touch.Press(4, Rect(t.button));
        Frames();
        touch.Up(4);
        Frames();
        EXPECT_EQ(*t.count, 1) << t.button;
    }
    EXPECT_FALSE(helper().FireDown);

    // Unlike FireDown, the aim state outlasts the finger: it is still set after the lift.
    touch.Press(4, Rect("Aim"));
    Frames();
    touch.Up(4);
    Frames();
    EXPECT_TRUE(helper().isAim);

    // Held fire while another finger looks; sliding off the button keeps it held until the lift.
    touch.Press(2, Rect("Fire"));
    touch.Down(1, kFreeSpot);
    Frames();
    touch.MoveTo(2, kFreeSpot + Vector2(-100, 0));
    Frames();
    EXPECT_TRUE(helper().FireDown);
    EXPECT_EQ(pad().m_TouchID, 1);
    touch.Up(2);
    Frames();
    EXPECT_FALSE(helper().FireDown);
    EXPECT_EQ(fired, 1) << "a press released off the button is no tap";
}

TEST_F(PlayerTest, PushToTalkButtonShowsInThatModeAndTransmitsWhileHeld) {
    Spawn();
    Frames();
    std::vector<bool> transmit;
    gx_TouchHelper::OnTransmit().Add([&](bool on) { transmit.push_back(on); });
    GameObject& talk = Rect("Talk").gameObject();
    EXPECT_FALSE(talk.activeSelf());
    helper().OnPushToTalkChange(true);
    EXPECT_TRUE(talk.activeSelf());
    touch.Press(5, Rect("Talk"));
    Frames();
    // The finger slides to a spot where a new touch would start a look. It stays with the button,
    // so transmission goes on until the lift and the listener hears exactly one true and one
    // false.
    touch.MoveTo(5, kFreeSpot);
    Frames();
    EXPECT_EQ(pad().m_TouchID, -1);
    touch.Up(5);
    Frames();
    EXPECT_EQ(transmit, (std::vector<bool>{true, false}));
    helper().OnPushToTalkChange(false);
    EXPECT_FALSE(talk.activeSelf());
}

TEST_F(PlayerTest, IgnoreZoneWarnsOnATouchItAlreadyHoldsOrNeverHad) {
    // No spawn is needed here, because the zone's handlers are called directly with a hand-made
    // event instead of through a finger on the screen.
    Frames();
    auto* zone = Rect("Fire").GetComponent<gx_TouchBloquer>();
    PointerEventData e;
    e.pointerId = 7;
    zone->OnPointerUp(e);
    EXPECT_EQ(Logged(LogLevel::Warning, "Touch 7 is not in the list of active touches to ignore!"), 1u);
    zone->OnPointerDown(e);
    // The repeated press warns and leaves the list alone. A second entry for 7 would outlive a
    // single removal and keep that finger id from looking.
    zone->OnPointerDown(e);
    EXPECT_EQ(Logged(LogLevel::Warning, "Touch 7 is already in the list of active touches to ignore!"), 1u);
    EXPECT_EQ(helper().ActiveIgnoreTouches, std::vector<int>{7});
}

TEST_F(PlayerTest, StickWithoutItsKnobDisablesItself) {
    GameObject* go = rt.CreateGameObject("Loose");
    go->transform().SetParent(controls ? &controls->transform() : nullptr, false);
    go->AddComponent<RectTransform>();
    // No knob is assigned, so the joystick logs one error and switches itself off.
    auto* loose = go->AddComponent<gx_Joystick>();
    Frames();
    EXPECT_EQ(Logged(LogLevel::Error, "Please add the stick for joystick work!."), 1u);
    EXPECT_FALSE(loose->enabled());
}

}  // namespace
}  // namespace kora::test
