// The immediate-mode GUI pass: draws recorded in call order with colour and depth, fresh every frame.

#include "ui_fixture.h"

namespace kora::test {
namespace {

class Hud : public Component {
  public:
    GUISkin skin;
    bool drawBar = true;
    void OnGUI() override {
        GUI::SetDepth(-600);
        GUI::SetSkin(&skin);
        GUI::Label(Rect(10, 10, 250, 50), "Press [E] to plant bomb!.");
        if (drawBar) {
            GUI::DrawTexture(Rect(10, 70, 90, 15), "BackBar");
            GUI::SetColor(Color::red);
            GUI::Box(Rect(10, 70, 30, 15), "");
            GUI::SetColor(Color::white);
        }
    }
};

class Marker : public Component {
  public:
    void OnGUI() override { GUI::Label(Rect(0, 0, 10, 10), "after", GUIStyle{}); }
};

class Misplaced : public Component {
  public:
    void Update() override { GUI::Label(Rect(0, 0, 10, 10), "in Update"); }
};

TEST_F(UiTest, GuiDrawsAreRecordedInOrderWithStateAndResetEachFrame) {
    GameObject* go = rt.CreateGameObject("Bomb");
    auto* hud = go->AddComponent<Hud>();
    hud->skin.label.fontSize = 18;
    rt.CreateGameObject("Flag")->AddComponent<Marker>();

    // The first frame creates the GUI system from inside the pass; its draws still count.
    rt.Tick(0.016f);
    auto draws = GuiSystem::Current().draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].kind, GuiDrawKind::Label);
    EXPECT_EQ(draws[0].text, "Press [E] to plant bomb!.");
    EXPECT_EQ(draws[0].style.fontSize, 18);
    EXPECT_EQ(draws[0].depth, -600);
    EXPECT_EQ(draws[1].kind, GuiDrawKind::Texture);
    EXPECT_EQ(draws[1].texture, "BackBar");
    EXPECT_EQ(draws[1].color, Color::white);
    EXPECT_EQ(draws[2].kind, GuiDrawKind::Box);
    EXPECT_EQ(draws[2].color, Color::red);
    EXPECT_EQ(draws[2].rect, Rect(10, 70, 30, 15));
    // Each component starts from the default state: nothing leaks from the previous one's OnGUI.
    EXPECT_EQ(draws[3].text, "after");
    EXPECT_EQ(draws[3].depth, 0);
    EXPECT_EQ(draws[3].color, Color::white);

    // The next frame starts over: state reset, only this frame's draws.
    hud->drawBar = false;
    rt.Tick(0.016f);
    draws = GuiSystem::Current().draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].text, "after");
    EXPECT_EQ(GuiSystem::Current().frame(), rt.time().frameCount);
    // An inactive object draws nothing.
    go->SetActive(false);
    rt.Tick(0.016f);
    EXPECT_EQ(GuiSystem::Current().draws().size(), 1u);
}

TEST_F(UiTest, GuiPresentationOrderPaintsHigherDepthFirst) {
    struct Layered : Component {
        void OnGUI() override {
            GUI::SetDepth(0);
            GUI::Label(Rect(), "a");
            GUI::SetDepth(-600);
            GUI::Label(Rect(), "top");
            GUI::SetDepth(10);
            GUI::Label(Rect(), "back");
            GUI::SetDepth(0);
            GUI::Label(Rect(), "b");
        }
    };
    rt.CreateGameObject("L")->AddComponent<Layered>();
    rt.Tick(0.016f);
    std::vector<size_t> order;
    GuiSystem::Current().PresentationOrder(order);
    std::string painted;
    for (size_t i : order)
        painted += GuiSystem::Current().draws()[i].text + " ";
    EXPECT_EQ(painted, "back a b top ");
}

TEST_F(UiTest, GuiCallsOutsideThePassAreDroppedAndLoggedOncePerFrame) {
    GuiSystem::Current();  // exists before the frame
    rt.CreateGameObject("A")->AddComponent<Misplaced>();
    rt.CreateGameObject("B")->AddComponent<Misplaced>();
    rt.Tick(0.016f);
    EXPECT_EQ(GuiSystem::Current().draws().size(), 0u);
    EXPECT_EQ(rt.log().CountContaining("only recorded inside OnGUI"), 1u);
    GUI::DrawTexture(Rect(), "x");  // between frames: still the first frame's complaint
    rt.CreateGameObject("C")->AddComponent<Marker>();
    rt.Tick(0.016f);
    EXPECT_EQ(rt.log().CountContaining("only recorded inside OnGUI"), 2u);
    EXPECT_EQ(GuiSystem::Current().draws().size(), 1u);
}

}  // namespace
}  // namespace kora::test
