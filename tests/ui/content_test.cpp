// UI built from content: fields, references, and listeners bound to named methods with their arguments.

#include "ui_fixture.h"

#include "platform/engine/object_builder.h"

namespace kora::test {

// Builds a lobby screen from JSON and checks that its controls call methods on a component by
// name. This component records calls as strings, and its methods cover bool, int, float, string
// and no parameter. The macros register the type and its methods, the JSON refers to them by those
// names, and the tests then operate the controls and compare the record. A second test feeds a
// malformed listener and expects the build to fail with a useful error.
class LobbyScreen : public Component {
  public:
    std::vector<std::string> calls;
    void ChangeMaxPlayer(bool up) { calls.push_back(up ? "max+" : "max-"); }
    void SetRegion(int index) { calls.push_back("region" + std::to_string(index)); }
    // The cast truncates, so the test sticks to 0.5 and 0.25, which are exact in binary and give
    // 50 and 25.
    void SetVolume(float v) { calls.push_back("volume" + std::to_string(static_cast<int>(v * 100))); }
    void SetNick(std::string nick) { calls.push_back("nick:" + nick); }
    void Refresh() { calls.push_back("refresh"); }
};
KORA_COMPONENT(LobbyScreen) {}
// The name given here is the string the content uses as "method"; renaming a method means changing
// the JSON as well.
KORA_UI_METHOD(LobbyScreen, ChangeMaxPlayer);
KORA_UI_METHOD(LobbyScreen, SetRegion);
KORA_UI_METHOD(LobbyScreen, SetVolume);
KORA_UI_METHOD(LobbyScreen, SetNick);
KORA_UI_METHOD(LobbyScreen, Refresh);

namespace {

// A listener without a mode receives the event's own value, while mode 2 passes boolArgument and
// mode 4 passes floatArgument. Some entries are wrong on purpose: SetRegion takes an int but is
// bound to a bool, NoSuchMethod is not registered, and the slider's value of 3 lies above its
// maximum of 1.
const char* kScreen = R"({
  "name": "Lobby",
  "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 2}, {"type": "LobbyScreen"}],
  "children": [
    {"name": "More", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [10, 10], "sizeDelta": [50, 50]},
      {"type": "Image", "sprite": "Plus", "color": "#FF000080", "fillAmount": 0.5},
      {"type": "Button", "onClick": [
        {"target": "", "method": "ChangeMaxPlayer", "mode": 2, "boolArgument": true},
        {"target": "", "method": "Refresh"},
        {"target": "", "method": "SetRegion", "mode": 2, "boolArgument": true},
        {"target": "", "method": "NoSuchMethod"}
      ]}]},
    {"name": "Region", "components": [
      {"type": "RectTransform"},
      {"type": "Dropdown", "options": [{"text": "eu"}, {"text": "us"}], "value": 1, "captionText": "Region/Label",
       "onValueChanged": [{"target": "", "method": "SetRegion"}]}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "fontSize": 12}]}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform"},
      {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 3,
       "onValueChanged": [{"target": "", "method": "SetVolume"}, {"target": "", "method": "SetVolume", "mode": 4,
                           "floatArgument": 0.25}]}]},
    {"name": "Nick", "components": [
      {"type": "RectTransform"},
      {"type": "InputField", "characterLimit": 8, "onEndEdit": [{"target": "", "method": "SetNick"}]}]}
  ]
})";

TEST_F(UiTest, ContentBuildsControlsWhoseListenersCallNamedMethods) {
    ObjectBuilder builder(rt, "templates/Lobby.json");
    GameObject* lobby = builder.Build(nlohmann::json::parse(kScreen), nullptr, nullptr);
    ASSERT_NE(lobby, nullptr) << builder.error();
    // The dropdown's captionText is a path to an object elsewhere in the tree, so references are
    // resolved once the whole tree is built and before it is activated.
    ASSERT_TRUE(builder.ResolveReferences(lobby)) << builder.error();
    builder.Activate();
    rt.Tick(0.016f);
    auto* screen = lobby->GetComponent<LobbyScreen>();
    auto* image = lobby->transform().Find("More")->gameObject().GetComponent<Image>();
    EXPECT_EQ(image->sprite, "Plus");
    EXPECT_FLOAT_EQ(image->fill(), 0.5f);
    // The last two hex digits are alpha, 0x80 = 128, or about 0.502. The tolerance is tight enough
    // to tell that from a rounded 0.5.
    EXPECT_NEAR(image->color.a, 128.0f / 255.0f, 1e-3f);

    // A tap on the button runs its authored calls in order; a wrong argument and an unknown method are
    // logged and skipped.
    Tap(0, Vector2(20, 20));
    // The button covers 10 to 60 on both axes, so the tap hits it. The list is exact, so it also
    // shows that loading the dropdown's value and clamping the slider called no listeners.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"max+", "refresh"}));
    EXPECT_TRUE(rt.log().Contains("'SetRegion' on 'Lobby' cannot take the bound argument"));
    EXPECT_TRUE(rt.log().Contains("no component on 'Lobby' has a method 'NoSuchMethod'"));

    // Event-defined arguments pass the control's own value.
    screen->calls.clear();
    auto* dropdown = lobby->transform().Find("Region")->gameObject().GetComponent<Dropdown>();
    // Options count from 0, so the authored value 1 shows "us" through the resolved caption
    // reference.
    EXPECT_EQ(dropdown->captionText->text, "us");
    dropdown->SetValue(0);
    auto* slider = lobby->transform().Find("Volume")->gameObject().GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value, 1.0f);  // authored out of range, clamped on load
    slider->SetValue(0.5f);
    auto* nick = lobby->transform().Find("Nick")->gameObject().GetComponent<InputField>();
    nick->ActivateInputField();
    nick->Type("Commander Zed");
    nick->DeactivateInputField();
    // The slider has two listeners for one change: the first gets the new value 0.5, the second
    // its bound 0.25 regardless. The name is cut to the limit of 8 characters and delivered once,
    // when the edit ends.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"region0", "volume50", "volume25", "nick:Commande"}));
}

TEST_F(UiTest, ContentReportsBadUiFields) {
    ObjectBuilder builder(rt, "templates/Bad.json");
    GameObject* bad = builder.Build(nlohmann::json::parse(R"({"name": "Bad", "components": [
        {"type": "Button", "onClick": [{"target": "", "method": 7}]}]})"),
                                    nullptr, nullptr);
    // A method given as a number is a malformed field and fails the whole build, unlike the
    // unknown method name above, which still builds. The error has to name both the source path
    // and the field so that an author can find it.
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(builder.error().find("templates/Bad.json"), std::string::npos) << builder.error();
    EXPECT_NE(builder.error().find("method"), std::string::npos) << builder.error();
}

}  // namespace
}  // namespace kora::test
