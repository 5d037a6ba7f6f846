// Rect transforms in a tree, canvas groups, texts, images and their fades, and the controls.

#include "ui_fixture.h"

namespace kora::test {
namespace {

// Drives UI components directly and through simulated pointers, then compares layout, opacity,
// fades, text and callbacks with worked-out values. Objects come from the fixture's helpers and
// sit on its canvas, and callbacks append to local lists, so a check covers the order and number
// of calls as well as their values. Fades move only when a frame is ticked, while setters and
// presses act at once. Many steps build on the state left by earlier ones in the same test, so
// reordering them changes the expected numbers.
TEST_F(UiTest, RectTransformsNestInsideTheScreenSizedRootCanvas) {
    auto* root = canvasObject->GetComponent<RectTransform>();
    root->sizeDelta = Vector2(10, 10);  // a root canvas covers the screen regardless
    EXPECT_EQ(root->worldRect(), Rect(0, 0, 1280, 720));

    GameObject* bar = rt.CreateGameObject("Bar");
    bar->transform().SetParent(&canvasObject->transform(), false);
    auto* barRt = bar->AddComponent<RectTransform>();
    barRt->anchorMin = Vector2(0, 1);
    barRt->anchorMax = Vector2(1, 1);
    barRt->pivot = Vector2(0.5f, 1);
    barRt->sizeDelta = Vector2(-40, 60);
    // The anchors span the full 1280 width at the top edge, so sizeDelta adds to that span: 1280 -
    // 40 = 1240 wide and 0 + 60 = 60 high. The pivot sits at (640, 720), which puts the lower left
    // corner at 640 - 620 = 20 and 720 - 60 = 660.
    EXPECT_EQ(barRt->worldRect(), Rect(20, 660, 1240, 60));

    GameObject* knob = rt.CreateGameObject("Knob");
    knob->transform().SetParent(&bar->transform(), false);
    auto* knobRt = knob->AddComponent<RectTransform>();
    knobRt->sizeDelta = Vector2(20, 20);
    knobRt->anchoredPosition = Vector2(100, 0);
    // The knob keeps its default anchors and pivot, which work out as the centre. The bar's centre
    // is (640, 690), the offset moves it to (740, 690), and half of the 20 x 20 size comes off
    // both axes.
    EXPECT_EQ(knobRt->worldRect(), Rect(730, 680, 20, 20));
    // rect() is relative to the knob's own pivot, so neither the offset nor the parent shows up in
    // it.
    EXPECT_EQ(knobRt->rect(), Rect(-10, -10, 20, 20));
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*knobRt, Vector2(745, 685), local));
    // Local points are measured from the pivot at (740, 690): 745 - 740 = 5 and 685 - 690 = -5.
    EXPECT_EQ(local, Vector2(5, -5));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*knobRt, Vector2(745, 685)));
    // The knob's right edge is at x = 750, so 751 is just outside.
    EXPECT_FALSE(knobRt->ContainsScreenPoint(Vector2(751, 685)));

    // The screen size drives the whole tree.
    UiScreen::Current().SetSize(1920, 1080);
    EXPECT_EQ(barRt->worldRect(), Rect(20, 1020, 1880, 60));
    UiScreen::Current().SetSize(0, -5);  // refused
    // A refused size leaves the previous one in force instead of clamping or collapsing the tree.
    EXPECT_EQ(root->worldRect(), Rect(0, 0, 1920, 1080));
    knobRt->SetSize(Vector2(50, 40));
    EXPECT_EQ(knobRt->size(), Vector2(50, 40));
}

TEST_F(UiTest, CanvasGroupsCombineDownTheTree) {
    GameObject* outer = Element("Outer", Rect(0, 0, 10, 10));
    GameObject* inner = Element("Inner", Rect(0, 0, 10, 10), outer);
    GameObject* leaf = Element("Leaf", Rect(0, 0, 10, 10), inner);
    auto* a = outer->AddComponent<CanvasGroup>();
    auto* b = inner->AddComponent<CanvasGroup>();
    a->alpha = 0.5f;
    b->alpha = 0.5f;
    a->interactable = false;
    // Resolve returns a snapshot, so it has to be called again after a group changes. Alphas
    // multiply, 0.5 * 0.5 = 0.25, while one non-interactable group on the way up is enough to
    // switch the leaf off.
    CanvasGroupState s = CanvasGroup::Resolve(*leaf);
    EXPECT_FLOAT_EQ(s.alpha, 0.25f);
    EXPECT_FALSE(s.interactable);
    EXPECT_TRUE(s.blocksRaycasts);
    // Ignoring parents cuts the outer group out entirely: both its 0.5 alpha and its interactable
    // = false stop counting for the leaf.
    b->ignoreParentGroups = true;
    s = CanvasGroup::Resolve(*leaf);
    EXPECT_FLOAT_EQ(s.alpha, 0.5f);
    EXPECT_TRUE(s.interactable);
    auto* image = leaf->GetComponent<Image>();
    image->color = Color(1, 0, 0, 0.8f);
    // The image's own alpha is multiplied by the resolved group alpha: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(image->renderColor().a, 0.4f);
}

TEST_F(UiTest, CrossFadeAlphaReachesItsTargetAtTheRightTime) {
    auto* scaled = Element("Scaled", Rect(0, 0, 10, 10))->GetComponent<Image>();
    auto* unscaled = Element("Unscaled", Rect(0, 0, 10, 10))->GetComponent<Image>();
    rt.Tick(0.1f);  // started
    Time::SetTimeScale(0.5f);
    // The last argument chooses the clock: false follows the time scale, true ignores it. With the
    // scale at 0.5, a 0.1 s tick advances this fade by 0.05 s and the other by 0.1 s.
    scaled->CrossFadeAlpha(0.0f, 0.5f, false);
    unscaled->CrossFadeAlpha(0.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(scaled->crossFadeColor().a, 1.0f);  // nothing moves in the frame of the call
    for (int i = 0; i < 4; ++i)
        rt.Tick(0.1f);
    // Four ticks make 0.4 s of a 0.5 s fade, leaving 1 - 0.8 = 0.2. The fifth tick must land
    // exactly on the target and end the fade.
    EXPECT_NEAR(unscaled->crossFadeColor().a, 0.2f, 1e-5f);
    EXPECT_TRUE(unscaled->isFading());
    rt.Tick(0.1f);
    EXPECT_FLOAT_EQ(unscaled->crossFadeColor().a, 0.0f);
    EXPECT_FALSE(unscaled->isFading());
    // At half speed the scaled fade is half way after 0.5 s of frames and done after 1 s.
    EXPECT_NEAR(scaled->crossFadeColor().a, 0.5f, 1e-5f);
    for (int i = 0; i < 5; ++i)
        rt.Tick(0.1f);
    EXPECT_FLOAT_EQ(scaled->crossFadeColor().a, 0.0f);
    EXPECT_FALSE(scaled->isFading());

    // A colour fade keeps the alpha when asked to; a zero duration applies at once; a new fade replaces one.
    Time::SetTimeScale(1);
    // The third argument ignores the time scale and the fourth says whether alpha takes part. Here
    // it does not, so the alpha of 0 left by the previous fade stays. Green goes from 1 to 0,
    // hence 0.5 after half of the 0.2 s.
    scaled->CrossFadeColor(Color(1, 0, 0, 1), 0.2f, true, false);
    rt.Tick(0.1f);
    EXPECT_NEAR(scaled->crossFadeColor().g, 0.5f, 1e-5f);
    scaled->CrossFadeColor(Color(0, 0, 1, 1), 0.0f, true, true);
    EXPECT_EQ(scaled->crossFadeColor(), Color(0, 0, 1, 1));
    // The red fade still had 0.1 s to run when it was replaced. This tick would bring it back if
    // the zero-duration call had set the colour without dropping it.
    rt.Tick(0.1f);
    EXPECT_EQ(scaled->crossFadeColor(), Color(0, 0, 1, 1));
    scaled->color = Color(1, 1, 1, 0.5f);
    // The image colour and the fade colour multiply per channel, so white at half alpha times
    // opaque blue gives half-transparent blue.
    EXPECT_EQ(scaled->renderColor(), Color(0, 0, 1, 0.5f));
}

TEST_F(UiTest, TextRunsFollowTheTextAndImageFillIsClamped) {
    auto* text = Element("Label", Rect(0, 0, 10, 10))->AddComponent<Text>();
    text->text = "<b>3</b> SPECTATORS";
    // The bold "3" and the plain remainder form two runs. Assigning text afterwards must rebuild
    // them, so runs kept from an earlier string would fail the checks below.
    ASSERT_EQ(text->runs().size(), 2u);
    EXPECT_TRUE(text->runs()[0].bold);
    text->text = "WAITING";
    ASSERT_EQ(text->runs().size(), 1u);
    EXPECT_EQ(text->runs()[0].text, "WAITING");
    text->supportRichText = false;
    text->text = "<b>x</b>";
    ASSERT_EQ(text->runs().size(), 1u);
    EXPECT_EQ(text->runs()[0].text, "<b>x</b>");
    text->fontSize = 10;
    // With rich text off the tags count as ordinary characters: eight of them at 5 units, half the
    // font size, make 40. The single line is 1.2 times the font size high.
    EXPECT_EQ(text->preferredSize(), Vector2(40, 12));

    Image image;
    // NaN is listed because it compares false with both bounds and could slip through a plain
    // clamp. The field is also written directly below, so fill() has to clamp on reading and
    // cannot rely on the setter.
    for (auto [in, out] : {std::pair{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}}) {
        image.SetFillAmount(in);
        EXPECT_EQ(image.fill(), out) << in;
        image.fillAmount = in;
        EXPECT_EQ(image.fill(), out) << in;
    }
}

TEST_F(UiTest, ButtonsRunListenersWithBoundArgumentsWhenInteractable) {
    auto* button = Element("Button", Rect(0, 0, 100, 100))->AddComponent<Button>();
    std::vector<int> calls;
    auto choose = [&](int n) { calls.push_back(n); };
    button->onClick.AddListener([&] { choose(1); });
    const int second = button->onClick.AddListener([&] { choose(2); });
    // A listener that removes another and adds a third while the event runs.
    button->onClick.AddListener([&] {
        // By now the second listener has already run, so its removal shows only on the next press.
        // On that press this id is stale, and removing it again must do no harm.
        button->onClick.RemoveListener(second);
        button->onClick.AddListener([&] { choose(4); });
    });
    EXPECT_TRUE(button->Press());
    // The listener for 4 was added during the event and must wait for the next one. The second
    // press adds another such listener, which again does not run in that same press, so 4 appears
    // once there.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(calls, (std::vector<int>{1, 4}));
    button->interactable = false;
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
    EXPECT_EQ(button->currentTrigger(), "Disabled");
    button->interactable = true;
    button->onClick.RemoveAllListeners();
    calls.clear();
    button->Press();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(button->onClick.listenerCount(), 0);
}

TEST_F(UiTest, TogglesSlidersAndDropdownsNotifyOnlyOnChange) {
    GameObject* go = Element("Controls", Rect(100, 0, 200, 20));
    auto* toggle = go->AddComponent<Toggle>();
    auto* check = Element("Check", Rect(0, 0, 5, 5))->GetComponent<Image>();
    toggle->graphic = check;
    std::vector<bool> toggled;
    toggle->onValueChanged.AddListener([&](bool on) { toggled.push_back(on); });
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    // A press flips the toggle, here from on to off, which gives the second notification. The
    // repeated SetIsOn(true) before it gives none.
    EXPECT_TRUE(toggle->Press());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
    // The silent change back to on skips the listeners but must still leave the check mark
    // visible.
    EXPECT_FLOAT_EQ(check->crossFadeColor().a, 1.0f);

    auto* slider = go->AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetMaxValue(120);
    slider->SetMinValue(60);  // re-clamps the value up to the new minimum
    slider->SetValue(59.9f);
    slider->SetValue(200);
    slider->wholeNumbers = true;
    slider->SetValue(90.6f);
    slider->SetValue(NAN);
    // Raising the maximum leaves the value alone, so nothing is reported. The new minimum lifts it
    // to 60, 59.9 clamps to the same 60 and stays silent, 200 becomes 120, 90.6 rounds to 91, and
    // NaN falls back to the minimum.
    EXPECT_EQ(values, (std::vector<float>{60, 120, 91, 60}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f);
    // A press three quarters along the slider's rectangle.
    Pointer(0, PointerPhase::Down, Vector2(250, 10));
    // The rectangle starts at x = 100 and is 200 wide, so (250 - 100) / 200 = 0.75 and 60 + 0.75 *
    // 60 = 105.
    EXPECT_FLOAT_EQ(slider->value, 105.0f);
    Pointer(0, PointerPhase::Move, Vector2(150, 10));  // drag to a quarter
    EXPECT_FLOAT_EQ(slider->value, 75.0f);
    Pointer(0, PointerPhase::Up, Vector2(150, 10));

    auto* dropdown = Element("Quality", Rect(0, 0, 10, 10))->AddComponent<Dropdown>();
    auto* caption = Element("Caption", Rect(0, 0, 10, 10))->AddComponent<Text>();
    dropdown->captionText = caption;
    std::vector<int> chosen;
    dropdown->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
    dropdown->AddOptions({"Low", "Medium", "High"});
    // Adding options refreshes the caption for the current value 0 without notifying, as the
    // chosen list below shows.
    EXPECT_EQ(caption->text, "Low");
    EXPECT_FALSE(dropdown->Select(2));  // the list is closed
    dropdown->OnPointerClick(PointerEventData{});
    EXPECT_TRUE(dropdown->isExpanded());
    EXPECT_TRUE(dropdown->Select(2));
    EXPECT_FALSE(dropdown->isExpanded());
    dropdown->SetValue(7);  // clamped to the last option, which it already is
    dropdown->SetValue(-3);
    // Only Select(2) and the clamp of -3 to 0 change the value. SetValue(7) clamps to 2, which is
    // already selected.
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
    EXPECT_EQ(caption->text, "Low");
    dropdown->ClearOptions();
    EXPECT_EQ(caption->text, "");
}

TEST_F(UiTest, InputFieldsFilterLimitSubmitAndShowTypedTextInert) {
    GameObject* chat = Element("Chat", Rect(0, 0, 300, 30));
    auto* field = chat->AddComponent<InputField>();
    auto* shown = Element("Shown", Rect(0, 0, 300, 30), chat)->AddComponent<Text>();
    field->textComponent = shown;
    field->characterLimit = 12;
    std::vector<std::string> events;
    field->onValueChanged.AddListener([&](std::string t) { events.push_back("change:" + t); });
    field->onSubmit.AddListener([&](std::string t) { events.push_back("submit:" + t); });
    field->onEndEdit.AddListener([&](std::string t) { events.push_back("end:" + t); });

    EXPECT_EQ(field->Type("ignored"), 0);  // not focused
    Tap(0, Vector2(10, 10));
    ASSERT_TRUE(field->isFocused());
    // Type returns how many characters it accepted. The tag takes 11 and "h" is the twelfth, so
    // "i" exceeds the limit, and the newline is neither stored nor treated as a submit.
    EXPECT_EQ(field->Type("<color=red>hi\n"), 12);
    EXPECT_EQ(field->text, "<color=red>h");
    // The shown text is compared after rich text parsing: the typed tag must survive as visible
    // characters and not colour the label.
    EXPECT_EQ(RichText::PlainText(shown->text), "<color=red>h");
    field->Backspace();
    field->Submit();
    EXPECT_FALSE(field->isFocused());
    // One Type call raises one change however many characters it adds. Submit reports the submit
    // first and the end of the edit second.
    EXPECT_EQ(events, (std::vector<std::string>{"change:<color=red>h", "change:<color=red>",
                                                "submit:<color=red>", "end:<color=red>"}));

    // Character limits count characters, not bytes; restricted types keep only what they allow.
    field->characterLimit = 3;
    field->SetText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(field->text, "\xC3\xA9\xC3\xA9\xC3\xA9");
    // Zero means no limit; the four characters of "-123" would not fit the earlier limit of 3.
    field->characterLimit = 0;
    field->contentType = InputField::ContentType::IntegerNumber;
    field->SetText("-12a-3\xC3\xA9");
    // Only a leading minus is kept; the second one is dropped together with the letter and the
    // non-ASCII character.
    EXPECT_EQ(field->text, "-123");
    field->contentType = InputField::ContentType::Password;
    field->SetText("abc");
    // Only the label is masked. The field keeps the real text, which the end event below still
    // delivers.
    EXPECT_EQ(shown->text, "***");
    // Hiding a focused field ends the edit.
    events.clear();
    field->ActivateInputField();
    field->gameObject().SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"end:abc"}));
}

TEST_F(UiTest, PointerTriggerCallsOnFirstPressAndLastReleaseWhereverTheFingerLifts) {
    GameObject* fire = Element("Fire", Rect(100, 100, 50, 50));
    auto* trigger = fire->AddComponent<PointerTrigger>();
    int downs = 0, ups = 0;
    trigger->onPointerDown.AddListener([&] { ++downs; });
    trigger->onPointerUp.AddListener([&] { ++ups; });
    Pointer(0, PointerPhase::Down, Vector2(120, 120));
    Pointer(1, PointerPhase::Down, Vector2(110, 110));  // a second finger on the same button
    Pointer(0, PointerPhase::Move, Vector2(400, 400));
    Pointer(0, PointerPhase::Up, Vector2(400, 400));  // lifted off the button
    // Fingers are counted per trigger: only the change from none to one calls down, and only the
    // change from one to none calls up.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0) << "still held by finger 1";
    fire->SetActive(false);  // hidden while held: the release still arrives
    Pointer(1, PointerPhase::Cancel, Vector2(110, 110));
    // A cancel counts as a release, so whatever was started on the press is still stopped.
    EXPECT_EQ(ups, 1);
    Pointer(2, PointerPhase::Up, Vector2(120, 120));  // a release it never saw pressed
    EXPECT_EQ(ups, 1);
}

}  // namespace
}  // namespace kora::test
