/*
 * Checks how raw device events become the input state that a frame reads. Events are queued
 * between frames, and BeginFrame turns them into edges, held states, touch phases and axis values
 * that stay fixed until the next call. The tests therefore follow one pattern: inject, begin a
 * frame, then read. Frames run at a fixed 1/60 s, so axis ramps and tap timing can be worked out
 * exactly.
 */
#include "platform/media/input_state.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class InputStateTest : public ::testing::Test {
  protected:
    // The clock moves before the frame begins, so each frame gets a later time than the one
    // before, along with a matching delta.
    void Frame() {
        now_ += kDt;
        input_.BeginFrame(now_, kDt);
    }
    InputState input_;
    double now_ = 10.0;
};

TEST_F(InputStateTest, KeysReportDownHeldAndUpOncePerTransition) {
    input_.KeyDown(KeyCode::Space);
    Frame();
    EXPECT_TRUE(input_.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input_.GetKey(KeyCode::Space));
    EXPECT_TRUE(input_.anyKey());
    EXPECT_TRUE(input_.anyKeyDown());
    input_.KeyDown(KeyCode::Space);  // key repeat from a device: not a new press
    Frame();
    EXPECT_FALSE(input_.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input_.GetKey(KeyCode::Space));
    EXPECT_FALSE(input_.anyKeyDown());
    input_.KeyUp(KeyCode::Space);
    Frame();
    EXPECT_TRUE(input_.GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(input_.GetKey(KeyCode::Space));
    EXPECT_FALSE(input_.anyKey());
    // A frame without new events clears the up edge.
    Frame();
    EXPECT_FALSE(input_.GetKeyUp(KeyCode::Space));
}

TEST_F(InputStateTest, PressAndReleaseBetweenTwoFramesIsNotLost) {
    input_.KeyDown(KeyCode::E);
    input_.KeyUp(KeyCode::E);
    input_.PointerButtonDown(0);
    input_.PointerButtonUp(0);
    Frame();
    EXPECT_TRUE(input_.GetKeyDown(KeyCode::E));
    EXPECT_TRUE(input_.GetKeyUp(KeyCode::E));
    // Both edges are reported in this frame, but the held state reflects its end, when the key is
    // already up.
    EXPECT_FALSE(input_.GetKey(KeyCode::E));
    EXPECT_TRUE(input_.GetPointerButtonDown(0));
    EXPECT_TRUE(input_.GetPointerButtonUp(0));
    EXPECT_TRUE(input_.anyKeyDown());
    EXPECT_FALSE(input_.anyKey());
}

TEST_F(InputStateTest, UnknownKeysAndButtonsAreIgnored) {
    // A key code or button outside the known range is dropped without effect, and asking for such
    // a button gives false.
    input_.KeyDown(static_cast<KeyCode>(9999));
    input_.PointerButtonDown(7);
    Frame();
    EXPECT_FALSE(input_.anyKey());
    EXPECT_FALSE(input_.GetPointerButton(7));
    EXPECT_EQ(KeyCodeFromName("Left Shift"), KeyCode::LeftShift);
    EXPECT_EQ(KeyCodeFromName("q"), KeyCode::Q);
    EXPECT_EQ(KeyCodeFromName("f11"), KeyCode::F11);
    EXPECT_EQ(KeyCodeFromName("no such key"), KeyCode::None);
    EXPECT_EQ(KeyCodeName(KeyCode::F12), "f12");
    EXPECT_EQ(KeyCodeName(KeyCode::Alpha7), "7");
}

TEST_F(InputStateTest, TouchGoesThroughItsPhasesWithDeltas) {
    input_.TouchBegin(3, {100, 200});
    Frame();
    EXPECT_TRUE(input_.anyKeyDown());  // a finger counts as input for idle checks
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.GetTouch(0).fingerId, 3);
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input_.GetTouch(0).deltaPosition, Vector2(0, 0));
    EXPECT_TRUE(input_.anyKey());
    EXPECT_FALSE(input_.anyKeyDown());
    input_.TouchMove(3, {110, 195});
    input_.TouchMove(3, {130, 190});
    Frame();
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Moved);
    // Several moves within a frame are merged into one. The delta runs from the last frame's
    // position to the final one: 130 - 100 is 30 and 190 - 200 is -10.
    EXPECT_EQ(input_.GetTouch(0).deltaPosition, Vector2(30, -10));
    EXPECT_EQ(input_.GetTouch(0).position, Vector2(130, 190));
    input_.TouchEnd(3);
    input_.TouchMove(3, {500, 500});  // after the lift: carries nothing
    Frame();
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input_.GetTouch(0).position, Vector2(130, 190));
    // A lifted finger stays listed for one frame so that its Ended phase can be seen, and is then
    // removed.
    Frame();
    EXPECT_EQ(input_.touchCount(), 0);
    EXPECT_FALSE(input_.anyKey());
}

// A touch has one phase per frame, so a tap that begins and ends between frames is spread over
// two. The lift is held back until the frame after Began, and the touch disappears in the third.
TEST_F(InputStateTest, QuickTapShowsBeganThenEnded) {
    input_.TouchBegin(0, {50, 50});
    input_.TouchEnd(0);
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input_.touchCount(), 0);
}

TEST_F(InputStateTest, TwoFingersAreTrackedByIdAndKeepTheirOrder) {
    input_.TouchBegin(5, {10, 10});
    Frame();
    input_.TouchBegin(2, {600, 300});
    input_.TouchMove(5, {20, 10});
    Frame();
    ASSERT_EQ(input_.touchCount(), 2);
    // The order is that of arrival, not of finger id: 5 came first and stays ahead of 2. Indexes
    // shift when a touch goes away, so code that follows a finger should look it up by id.
    EXPECT_EQ(input_.GetTouch(0).fingerId, 5);
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input_.GetTouch(1).fingerId, 2);
    EXPECT_EQ(input_.GetTouch(1).phase, TouchPhase::Began);
    input_.TouchCancel(5);
    Frame();
    EXPECT_EQ(input_.FindTouch(5)->phase, TouchPhase::Canceled);
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.GetTouch(0).fingerId, 2);
    EXPECT_EQ(input_.FindTouch(5), nullptr);
}

TEST_F(InputStateTest, SameFingerDownAgainEndsTheOldContactFirst) {
    input_.TouchBegin(1, {10, 10});
    Frame();
    input_.TouchMove(1, {12, 10});
    Frame();
    input_.TouchBegin(1, {900, 500});  // the device lost the end of the first contact
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    // The old contact is cancelled at its own last position, and the new one is held back for a
    // frame. A reader thus never sees a jump from 12, 10 to 900, 500 within one touch.
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input_.GetTouch(0).position, Vector2(12, 10));
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input_.GetTouch(0).position, Vector2(900, 500));
}

TEST_F(InputStateTest, PointerSamplesListThisFramesChangesPerPointer) {
    using Kind = PointerSample::Kind;
    std::vector<PointerSample> samples;
    input_.TouchBegin(0, {10, 10});
    input_.TouchBegin(1, {500, 300});
    input_.PointerMove({40, 40});
    Frame();
    input_.GetPointerSamples(samples);
    // Touches come first in their tracked order, and the mouse follows under its own pointer id.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].pointerId, 0);
    EXPECT_EQ(samples[0].kind, Kind::Down);
    EXPECT_EQ(samples[1].pointerId, 1);
    EXPECT_EQ(samples[2].pointerId, InputState::kMousePointerId);
    EXPECT_EQ(samples[2].kind, Kind::Move);
    samples.clear();
    input_.TouchMove(1, {520, 300});
    input_.TouchCancel(0);
    input_.PointerButtonDown(0);
    input_.PointerButtonUp(0);
    Frame();
    input_.GetPointerSamples(samples);
    // One sample for each finger and two for the mouse, because a click between frames must
    // deliver both its press and its release.
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0].kind, Kind::Cancel);
    EXPECT_EQ(samples[1].kind, Kind::Move);
    EXPECT_EQ(samples[1].position, Vector2(520, 300));
    EXPECT_EQ(samples[2].kind, Kind::Down);  // a click between two frames: down, then up
    EXPECT_EQ(samples[3].kind, Kind::Up);
    // The button events carry no position of their own, so they use the mouse's last known one.
    EXPECT_EQ(samples[3].position, Vector2(40, 40));
    samples.clear();
    Frame();  // nothing moved: finger 1 is still, finger 0 is gone
    input_.GetPointerSamples(samples);
    EXPECT_TRUE(samples.empty());
}

TEST_F(InputStateTest, TapCountGrowsOnlyForQuickNearbyTaps) {
    struct Case {
        const char* what;
        double pause;
        Vector2 second;
        int expected;
    };
    const Case cases[] = {
        {"quick and near", 0.1, {105, 100}, 2},
        {"too slow", 0.5, {100, 100}, 1},
        {"too far", 0.1, {300, 100}, 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own state, so a tap from one row cannot add to the count of the next.
        InputState input;
        input.TouchBegin(0, {100, 100});
        input.TouchEnd(0);
        input.BeginFrame(1.0, kDt);
        // A second frame is needed to get the first tap past its Ended phase before the finger
        // comes down again.
        input.BeginFrame(1.0 + kDt, kDt);
        input.TouchBegin(0, c.second);
        // The first tap was seen at time 1.0, so the pause is the gap between the two. After 0.1 s
        // and 5 pixels away the count reaches 2, whereas 0.5 s or 200 pixels starts again at 1.
        input.BeginFrame(1.0 + c.pause, kDt);
        ASSERT_EQ(input.touchCount(), 1) << c.what;
        EXPECT_EQ(input.GetTouch(0).tapCount, c.expected) << c.what;
    }
}

TEST_F(InputStateTest, KeyAxesRampWithSensitivityAndSnapThroughZero) {
    input_.SetAxisSensitivity("Horizontal", 6.0f);  // full deflection in 1/6 s = 10 frames
    input_.KeyDown(KeyCode::D);
    Frame();
    EXPECT_FLOAT_EQ(input_.GetAxisRaw("Horizontal"), 1.0f);
    // One frame adds 6 times 1/60, which is 0.1, while the raw value jumps straight to 1.
    EXPECT_NEAR(input_.GetAxis("Horizontal"), 0.1f, 1e-5);
    // Twenty more steps would pass 1, so this also checks that the axis is clamped there.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FLOAT_EQ(input_.GetAxis("Horizontal"), 1.0f);
    input_.KeyUp(KeyCode::D);
    input_.KeyDown(KeyCode::LeftArrow);
    Frame();
    EXPECT_FLOAT_EQ(input_.GetAxisRaw("Horizontal"), -1.0f);
    // Without the snap, one step down from 1 would give 0.9 and the axis would lag behind the new
    // direction.
    EXPECT_NEAR(input_.GetAxis("Horizontal"), -0.1f, 1e-5);  // snapped to zero, then one step
    input_.KeyUp(KeyCode::LeftArrow);
    // Gravity moves the value by 3/60, or 0.05, per frame, so -0.1 takes about two frames. The
    // many others show that it rests at zero without overshooting.
    for (int i = 0; i < 30; ++i)
        Frame();  // gravity 3/s brings it back
    EXPECT_FLOAT_EQ(input_.GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("No Such Axis"), 0.0f);
}

TEST_F(InputStateTest, PointerAxesScaleTheFrameDelta) {
    // Sets a known starting position, so that the next frame's delta is measured from 100, 100.
    input_.PointerMove({100, 100});
    Frame();
    input_.PointerMove({130, 90});
    input_.Scroll({0, 2});
    Frame();
    EXPECT_EQ(input_.pointerDelta(), Vector2(30, -10));
    // The default sensitivity works out at 0.1: a delta of 30 gives 3, -10 gives -1, and a scroll
    // of 2 gives 0.2. Pointer axes are not smoothed over frames.
    EXPECT_NEAR(input_.GetAxis("Mouse X"), 3.0f, 1e-5);
    EXPECT_NEAR(input_.GetAxis("Mouse Y"), -1.0f, 1e-5);
    EXPECT_NEAR(input_.GetAxis("Mouse ScrollWheel"), 0.2f, 1e-5);
    ASSERT_TRUE(input_.SetAxisSensitivity("Mouse X", 1.0f));
    input_.PointerMove({140, 90});
    Frame();
    EXPECT_NEAR(input_.GetAxis("Mouse X"), 10.0f, 1e-5);
    // With no new movement the delta is zero, and the axes drop at once instead of ramping down.
    Frame();
    EXPECT_FLOAT_EQ(input_.GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(input_.SetAxisSensitivity("Nope", 1.0f));
}

TEST_F(InputStateTest, OverrideDrivesAnAxisUntilCleared) {
    // An override replaces both the smoothed and the raw value with no ramp, and remains until it
    // is cleared. After that the axis follows the keys again, and none is held here.
    input_.SetAxisOverride("Vertical", 0.75f);
    Frame();
    EXPECT_FLOAT_EQ(input_.GetAxis("Vertical"), 0.75f);
    EXPECT_FLOAT_EQ(input_.GetAxisRaw("Vertical"), 0.75f);
    input_.ClearAxisOverride("Vertical");
    Frame();
    EXPECT_FLOAT_EQ(input_.GetAxisRaw("Vertical"), 0.0f);
}

}  // namespace
}  // namespace kora
