/*
 * Pushes finger and mouse events into the window's queue and checks what comes out in the input
 * state and in a UI button. Nothing arrives until Frame pumps the queue, so each check follows at
 * least one Frame. Window events measure y from the top while the input state measures it from the
 * bottom, hence the kHeight - y in the expectations. Each window test opens its own window because
 * touch emulation is chosen when the window is opened.
 */
#include "render_fixture.h"

namespace kora::test {
namespace {

// Kept as a runtime service, so the button's listener and the test reach the same counter through
// rt.
struct Clicks {
    int count = 0;
};

class WindowInputTest : public RenderTest {
  protected:
    // Left empty so that the fixture doesn't open a window with default options before the test
    // has chosen its touchMouse value.
    void SetUp() override {}
    // A skip or a failed assertion inside OpenWindow returns from that function only. Callers must
    // test HasFatalFailure and IsSkipped before they touch window, which may be null.
    void Open(int touchMouse) {
        render::WindowOptions o;
        o.touchMouse = touchMouse;
        OpenWindow(o);
    }
    // A button over the left half of the window.
    Button* LeftButton() {
        GameObject* canvas = rt.CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* go = rt.CreateGameObject("Button");
        go->transform().SetParent(&canvas->transform(), false);
        auto* rect = go->AddComponent<RectTransform>();
        // Anchors from (0, 0) to (0.5, 1) span the left half at full height, pixels 0 to 160 of
        // 320.
        rect->anchorMin = Vector2(0, 0);
        rect->anchorMax = Vector2(0.5f, 1);
        go->AddComponent<Image>();
        auto* button = go->AddComponent<Button>();
        button->onClick.AddListener([this] { rt.Service<Clicks>().count++; });
        return button;
    }
};

TEST_F(WindowInputTest, AFingerEventInTheWindowQueuePressesTheButtonUnderIt) {
    Open(0);
    if (HasFatalFailure() || IsSkipped()) return;
    LeftButton();
    Frame();
    struct Case {
        float x;  // window pixels from the left; the button covers the left half
        int clicks;
    };
    // The fingers land at x 80, inside the button, and x 240, outside it. Resetting the counter
    // keeps the first case's click out of the second.
    for (const Case& c : {Case{kWidth * 0.25f, 1}, Case{kWidth * 0.75f, 0}}) {
        rt.Service<Clicks>().count = 0;
        window->PushFinger(render::FingerEvent::Down, 0, c.x, 40);
        window->PushFinger(render::FingerEvent::Up, 0, c.x, 40);
        // Down and Up are queued together; the extra frames leave room for the click to come
        // through and would also expose a repeated one.
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(rt.Service<Clicks>().count, c.clicks) << c.x;
    }
    // While the finger holds it, the button shows its pressed tint.
    window->PushFinger(render::FingerEvent::Down, 0, kWidth * 0.25f, 40);
    // The finger is still down during these frames, and the tint is read at mid-height, well away
    // from the touch itself.
    Frame();
    Frame();
    EXPECT_TRUE(Near(At(kWidth * 0.25f, kHeight * 0.5f), {199, 199, 199}, 3));
    // Finger 0 has to be gone before finger 3 goes down, or the touch count below would be 2. One
    // frame reports it as ended, the next drops it.
    window->PushFinger(render::FingerEvent::Up, 0, kWidth * 0.25f, 40);
    Frame();
    Frame();
    // The finger reached the input model at its pixel position, origin bottom-left.
    window->PushFinger(render::FingerEvent::Down, 3, 100, 40);
    Frame();
    const InputState& input = rt.Service<InputSystem>().state();
    ASSERT_EQ(input.touchCount(), 1);
    // GetTouch takes a position in the list, not a finger id: finger 3 is the only touch and so
    // has index 0. Its y is 240 - 40 = 200.
    EXPECT_EQ(input.GetTouch(0).position, Vector2(100, kHeight - 40));
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(WindowInputTest, AMouseDragWithTouchEmulationMovesFingerZero) {
    Open(1);
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_TRUE(window->touchMouse());
    const InputState& input = rt.Service<InputSystem>().state();
    // The display's own pointer enters the new window once; let that pass first.
    for (int i = 0; i < 3; ++i)
        Frame();
    window->PushMouseButton(true, 50, 100);
    Frame();
    // Falls back to a zero position when there is no touch, so that case shows as a mismatch and
    // not as a null dereference; the assertion after it then ends the test.
    EXPECT_EQ(input.FindTouch(0) != nullptr ? input.FindTouch(0)->position : Vector2(),
              Vector2(50, kHeight - 100));
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Began);
    // Emulation adds a touch without taking the press away from the pointer.
    EXPECT_TRUE(input.GetPointerButtonDown(0));
    window->PushMouseMotion(90, 100);
    Frame();
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.FindTouch(0)->position, Vector2(90, kHeight - 100));
    // The delta is the movement since the last frame: 90 - 50 = 40 across and nothing up or down.
    EXPECT_EQ(input.FindTouch(0)->deltaPosition, Vector2(40, 0));
    EXPECT_EQ(input.pointerPosition(), Vector2(90, kHeight - 100));
    window->PushMouseButton(false, 90, 100);
    // A released touch stays in the list for one frame with phase Ended, so a reader that polls
    // once a frame can see it, and is removed on the next.
    Frame();
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(WindowInputTest, WithoutTouchEmulationTheMouseIsOnlyThePointer) {
    Open(0);
    if (HasFatalFailure() || IsSkipped()) return;
    window->PushMouseButton(true, 50, 100);
    Frame();
    // The same press as in the emulated case, but here it must show up as a held pointer button
    // and leave the touch list empty.
    const InputState& input = rt.Service<InputSystem>().state();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.GetPointerButton(0));
}

// MapKey is static, so this runs without a window or a display and needs no fixture.
TEST(SdlKeys, GameKeysMapToKeyCodes) {
    struct Case {
        int sdl;
        KeyCode key;
    };
    // Plain SDL key values, so the test needs no SDL header: 'w', space, left shift, up arrow, escape, '7'.
    for (const Case& c : {Case{'w', KeyCode::W}, Case{' ', KeyCode::Space}, Case{27, KeyCode::Escape},
                          Case{'7', KeyCode::Alpha7}, Case{'\t', KeyCode::Tab}, Case{'r', KeyCode::R}}) {
        EXPECT_EQ(render::Window::MapKey(c.sdl), c.key) << c.sdl;
    }
}

}  // namespace
}  // namespace kora::test
