// Pointer routing: hit order, canvas groups, pointer ids, drags, and elements hidden while pressed.

#include "platform/media/input.h"
#include "platform/media/input_state.h"
#include "ui_fixture.h"

namespace kora::test {
namespace {

using P = PointerPhase;

TEST_F(UiTest, PressAndReleaseOnAnElementClicksItAndLiftedFingersLeave) {
    Recorded("A", Rect(100, 100, 100, 50));
    Tap(0, Vector2(150, 120));
    EXPECT_EQ(journal(), "A.enter#0 A.down#0 A.up#0 A.click#0 A.exit#0");
    ClearJournal();
    // Dragged off and released elsewhere: the press still gets its up and the end of its drag, no click.
    Pointer(0, P::Down, Vector2(150, 120));
    Pointer(0, P::Move, Vector2(400, 400));
    Pointer(0, P::Up, Vector2(400, 400));
    EXPECT_EQ(journal(), "A.enter#0 A.down#0 A.exit#0 A.begin#0 A.drag#0 A.up#0 A.end#0");
    ClearJournal();
    // Outside every element nothing happens; a cancelled press gets its up but no click.
    Tap(0, Vector2(10, 10));
    Pointer(1, P::Down, Vector2(150, 120));
    Pointer(1, P::Cancel, Vector2(150, 120));
    EXPECT_EQ(journal(), "A.enter#1 A.down#1 A.up#1 A.exit#1");
}

TEST_F(UiTest, TopmostElementTakesThePointerAndEventsBubbleToHandlers) {
    GameObject* back = Recorded("Back", Rect(0, 0, 400, 400));
    Recorded("Front", Rect(50, 50, 100, 100));
    // A child image without handlers passes its events up to the nearest handler.
    GameObject* panel = Recorded("Panel", Rect(200, 200, 100, 100));
    Element("Icon", Rect(210, 210, 20, 20), panel);

    Tap(0, Vector2(60, 60));
    Tap(0, Vector2(300, 10));
    Tap(0, Vector2(215, 215));
    EXPECT_EQ(journal(),
              "Front.enter#0 Front.down#0 Front.up#0 Front.click#0 Front.exit#0 "
              "Back.enter#0 Back.down#0 Back.up#0 Back.click#0 Back.exit#0 "
              "Panel.enter#0 Panel.down#0 Panel.up#0 Panel.click#0 Panel.exit#0");
    ClearJournal();
    // Moving the back element last among its siblings puts it on top.
    back->transform().SetAsLastSibling();
    Tap(0, Vector2(60, 60));
    EXPECT_EQ(journal(), "Back.enter#0 Back.down#0 Back.up#0 Back.click#0 Back.exit#0");
    ClearJournal();
    // A canvas with a higher sorting order is over the first one whatever the hierarchy says.
    GameObject* overlay = rt.CreateGameObject("Overlay");
    overlay->AddComponent<RectTransform>();
    overlay->AddComponent<Canvas>()->sortingOrder = 5;
    overlay->transform().SetAsFirstSibling();
    Recorded("Popup", Rect(0, 0, 100, 100), overlay);
    Tap(0, Vector2(60, 60));
    EXPECT_EQ(journal(), "Popup.enter#0 Popup.down#0 Popup.up#0 Popup.click#0 Popup.exit#0");
}

TEST_F(UiTest, CanvasGroupsInactiveObjectsAndDisabledCanvasesStopPresses) {
    Recorded("Below", Rect(0, 0, 300, 300));
    GameObject* group = Element("Group", Rect(0, 0, 300, 300));
    group->GetComponent<Image>()->raycastTarget = false;
    auto* cg = group->AddComponent<CanvasGroup>();
    GameObject* buttonObject = Recorded("Button", Rect(100, 100, 100, 50), group);
    auto* button = buttonObject->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Vector2 onButton(150, 120);

    Tap(0, onButton);
    EXPECT_EQ(clicks, 1);

    // Not interactable: the button still covers what is below, and nothing receives the press.
    cg->interactable = false;
    Tap(0, onButton);
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(events().Raycast(onButton), buttonObject);
    // Not blocking: the pointer passes through to the element below.
    cg->interactable = true;
    cg->blocksRaycasts = false;
    Tap(0, onButton);
    cg->blocksRaycasts = true;
    // Inactive: the button is not there; the element below takes the press.
    group->SetActive(false);
    Tap(0, onButton);
    group->SetActive(true);
    // A disabled canvas takes its whole tree out.
    canvas->SetEnabled(false);
    Tap(0, onButton);
    EXPECT_EQ(events().Raycast(onButton), nullptr);
    canvas->SetEnabled(true);
    // A disabled group counts for nothing.
    cg->interactable = false;
    cg->SetEnabled(false);
    Tap(0, onButton);

    EXPECT_EQ(clicks, 2);
    const std::string onButtonTap = "Button.enter#0 Button.down#0 Button.up#0 Button.click#0 Button.exit#0";
    const std::string onBelowTap = "Below.enter#0 Below.down#0 Below.up#0 Below.click#0 Below.exit#0";
    // Destroyed during a frame: gone for pointers at once, though freed only at the end of the frame.
    struct InFrame : Component {
        std::function<void()> fn;
        void Update() override { fn(); }
    };
    rt.CreateGameObject("Script")->AddComponent<InFrame>()->fn = [&] {
        rt.Destroy(group);
        Tap(0, onButton);
    };
    rt.Tick(0.016f);
    EXPECT_EQ(journal(),
              onButtonTap + " " + onBelowTap + " " + onBelowTap + " " + onButtonTap + " " + onBelowTap);
}

TEST_F(UiTest, TwoFingersOnTwoControlsAreTrackedById) {
    Recorded("Stick", Rect(0, 0, 200, 200));
    Recorded("Fire", Rect(1000, 0, 200, 200));
    Pointer(3, P::Down, Vector2(100, 100));
    Pointer(7, P::Down, Vector2(1100, 100));
    EXPECT_EQ(events().pressedObject(3)->name(), "Stick");
    EXPECT_EQ(events().pressedObject(7)->name(), "Fire");
    // Finger 3 drags across onto the fire button: it stays the stick's, and lifting it does not click fire.
    Pointer(3, P::Move, Vector2(120, 100));
    Pointer(3, P::Move, Vector2(1050, 100));
    Pointer(3, P::Up, Vector2(1050, 100));
    EXPECT_TRUE(events().IsPointerPressed(7));
    EXPECT_FALSE(events().IsPointerPressed(3));
    Pointer(7, P::Up, Vector2(1100, 100));
    EXPECT_EQ(journal(),
              "Stick.enter#3 Stick.down#3 Fire.enter#7 Fire.down#7 "
              "Stick.begin#3 Stick.drag#3 "
              "Stick.exit#3 Fire.enter#3 Stick.drag#3 "
              "Stick.up#3 Stick.end#3 Fire.exit#3 "
              "Fire.up#7 Fire.click#7 Fire.exit#7");
}

TEST_F(UiTest, DragsBeginPastTheThresholdAndCarryDeltas) {
    GameObject* pad = Recorded("Pad", Rect(0, 0, 400, 400));
    events().dragThreshold = 10;
    Pointer(0, P::Down, Vector2(100, 100));
    Pointer(0, P::Move, Vector2(104, 100));  // inside the threshold
    Pointer(0, P::Move, Vector2(112, 100));
    Pointer(0, P::Move, Vector2(112, 100));  // no movement, no drag event
    Pointer(0, P::Move, Vector2(112, 130));
    Pointer(0, P::Up, Vector2(112, 130));
    EXPECT_EQ(journal(),
              "Pad.enter#0 Pad.down#0 Pad.begin#0 Pad.drag#0 Pad.drag#0 Pad.up#0 Pad.click#0 "
              "Pad.end#0 Pad.exit#0");
    EXPECT_EQ(pad->GetComponent<PointerRecorder>()->lastDelta, Vector2(0, 30));
}

TEST_F(UiTest, ElementHiddenWhilePressedGetsItsUpButNoClick) {
    GameObject* button = Recorded("Button", Rect(0, 0, 100, 100));
    auto* b = button->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });

    Pointer(0, P::Down, Vector2(50, 50));
    button->SetActive(false);
    Pointer(0, P::Move, Vector2(52, 50));
    Pointer(0, P::Up, Vector2(52, 50));
    EXPECT_EQ(journal(), "Button.enter#0 Button.down#0 Button.exit#0 Button.up#0");
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(events().IsPointerPressed(0));

    // Shown again before the release: the press completes normally.
    ClearJournal();
    button->SetActive(true);
    Pointer(0, P::Down, Vector2(50, 50));
    button->SetActive(false);
    button->SetActive(true);
    Pointer(0, P::Up, Vector2(50, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->currentState(), Selectable::State::Normal);

    // Destroyed while pressed: nothing is left to tell, and nothing breaks.
    ClearJournal();
    Pointer(0, P::Down, Vector2(50, 50));
    rt.DestroyImmediate(button);
    Pointer(0, P::Up, Vector2(50, 50));
    EXPECT_EQ(journal(), "Button.enter#0 Button.down#0");
}

TEST_F(UiTest, FedPointersAreRoutedAtTheStartOfTheNextFrame) {
    Recorded("A", Rect(0, 0, 100, 100));
    auto& es = EventSystem::Current();
    es.Feed(PointerInput{0, P::Down, Vector2(10, 10)});
    es.Feed(PointerInput{0, P::Up, Vector2(10, 10)});
    EXPECT_EQ(journal(), "");
    rt.Tick(0.016f);
    EXPECT_EQ(journal(), "A.enter#0 A.down#0 A.up#0 A.click#0 A.exit#0");
    ClearJournal();
    rt.Tick(0.016f);
    EXPECT_EQ(journal(), "");
    // A pointer source feeds each frame before routing, as the input glue does.
    int frames = 0;
    es.SetPointerSource([&](EventSystem& target) {
        if (++frames == 2) target.Feed(PointerInput{4, P::Down, Vector2(10, 10)});
    });
    rt.Tick(0.016f);
    EXPECT_EQ(journal(), "");
    rt.Tick(0.016f);
    EXPECT_EQ(journal(), "A.enter#4 A.down#4");
}

TEST_F(UiTest, MousePointerKeepsHoverAndTooManyFingersAreRefused) {
    Recorded("A", Rect(0, 0, 100, 100));
    Pointer(-1, P::Move, Vector2(10, 10));
    Tap(-1, Vector2(10, 10));
    EXPECT_EQ(events().hoveredObject(-1)->name(), "A");
    EXPECT_EQ(journal(), "A.enter#-1 A.down#-1 A.up#-1 A.click#-1");
    // Hover moving between a child and its parent stays inside the parent: no exit and enter again.
    ClearJournal();
    GameObject* panel = Recorded("Panel", Rect(200, 200, 100, 100));
    Element("Icon", Rect(210, 210, 20, 20), panel);
    Pointer(-1, P::Move, Vector2(215, 215));
    Pointer(-1, P::Move, Vector2(250, 250));
    Pointer(-1, P::Move, Vector2(215, 215));
    Pointer(-1, P::Move, Vector2(600, 600));
    EXPECT_EQ(journal(), "A.exit#-1 Panel.enter#-1 Panel.exit#-1");
    for (int id = 0; id < EventSystem::kMaxPointers; ++id)
        Pointer(id, P::Down, Vector2(500, 500));
    EXPECT_TRUE(rt.log().Contains("pointer 15 ignored"));
    EXPECT_FALSE(events().IsPointerPressed(15));
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST_F(UiTest, FingersOfTheInputModelReachTheElementsUnderThem) {
    Recorded("A", Rect(100, 100, 100, 50));
    events();  // the event system reads the runtime's input model by default
    Input::state().TouchBegin(3, Vector2(150, 120));
    rt.Tick(0.02f);
    Input::state().TouchEnd(3);
    rt.Tick(0.02f);
    EXPECT_EQ(journal(), "A.enter#3 A.down#3 A.up#3 A.click#3 A.exit#3");
}

}  // namespace
}  // namespace kora::test
