/*
 * Draws filled images, text, canvas groups, stacked canvases, a dropdown, immediate-mode GUI and a
 * text placed in the world, and judges them by the pixels of the captured frame. A test builds its
 * objects, calls Frame() to draw them, then reads single points with At or counts lit pixels with
 * BrightInsideOutside. A changed property shows in the pixels only after another Frame(), so the
 * order is change, draw, read. Pixel and canvas coordinates start at the bottom-left corner, while
 * GUI rectangles are measured down from the top.
 */
#include "platform/ui/world_text.h"
#include "render_fixture.h"

namespace kora::test {
namespace {

class UiDrawTest : public RenderTest {
  protected:
    GameObject* NewCanvas(const std::string& name, int order) {
        GameObject* go = rt.CreateGameObject(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = order;
        return go;
    }
    // An element at screen rectangle `r` under a canvas laid out over the whole screen.
    template <class T>
    T* Add(GameObject* canvas, const std::string& name, Rect r) {
        GameObject* go = rt.CreateGameObject(name);
        go->transform().SetParent(&canvas->transform(), false);
        auto* rect = go->AddComponent<RectTransform>();
        // With both anchors and the pivot on the parent's bottom-left corner, anchoredPosition is
        // the element's own lower-left corner and sizeDelta its full size. Rect(40, 40, 200, 100)
        // so covers x 40 to 240 and y 40 to 140, provided the parent itself starts at (0, 0).
        rect->anchorMin = rect->anchorMax = rect->pivot = Vector2(0, 0);
        rect->anchoredPosition = Vector2(r.x, r.y);
        rect->sizeDelta = Vector2(r.width, r.height);
        return go->AddComponent<T>();
    }
    // Pixels brighter than `level` inside and outside `r` (grown by `margin`).
    std::pair<int, int> BrightInsideOutside(Rect r, float margin, int level = 64) const {
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = At(static_cast<float>(x), static_cast<float>(y));
                // The sum of the channels is compared, so a saturated single colour counts too: at
                // level 64 the limit is 192, which pure red (255) passes and a grey of 63 (189)
                // does not.
                if (c.r + c.g + c.b < level * 3) continue;
                // Pixel x spans x to x + 1 and is inside as soon as it overlaps the grown
                // rectangle. For r.x = 30 and margin 1, column 29 is inside and column 28 is
                // outside.
                const bool in = x + 1 > r.x - margin && x < r.xMax() + margin && y + 1 > r.y - margin &&
                                y < r.yMax() + margin;
                (in ? inside : outside)++;
            }
        return {inside, outside};
    }
};

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST_F(UiDrawTest, FilledImagesCoverTheirShareOfTheRectangle) {
    GameObject* canvas = NewCanvas("Canvas", 0);
    auto* image = Add<Image>(canvas, "Bar", Rect(40, 40, 200, 100));
    image->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Vector2 lit, dark;  // points inside the rectangle, as fractions of it
    };
    using M = Image::FillMethod;
    // The fractions scale to the 200 by 100 image at (40, 40): in the first row the left half is
    // filled, so (0.25, 0.5) is read at pixel (90, 90) and must be white, and (0.75, 0.5) at (190,
    // 90) must be black. The vertical row fills a quarter, up to y = 65, and reads y = 50 and y =
    // 80. The last row fills nothing, so its lit point (2, 2) is a marker for "no lit point".
    const Case cases[] = {
        {M::Horizontal, 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {M::Horizontal, 1, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {M::Vertical, 0, 0.25f, {0.5f, 0.1f}, {0.5f, 0.4f}},
        {M::Radial360, 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},  // from the bottom, clockwise: the left half
        {M::Radial90, 0, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},     // from the bottom-left corner, clockwise
        {M::Horizontal, 0, 0.0f, {2, 2}, {0.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
        // One image serves all the cases, so each case sets all three fill fields and inherits
        // nothing from the case before.
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        Frame();
        const auto at = [&](Vector2 f) { return At(40 + 200 * f.x, 40 + 100 * f.y); };
        // Skips the marker of the empty fill, which would otherwise be read at (440, 240), outside
        // the image.
        if (c.lit.x <= 1) {
            EXPECT_TRUE(Near(at(c.lit), kWhite));
        }
        EXPECT_TRUE(Near(at(c.dark), kBlack));
    }
}

TEST_F(UiDrawTest, TextDrawsGlyphPixelsInsideItsRectangleOnly) {
    GameObject* canvas = NewCanvas("Canvas", 0);
    auto* text = Add<Text>(canvas, "Label", Rect(30, 100, 240, 60));
    text->text = "Kora <b>42</b> <color=#FF0000>red</color>";
    text->fontSize = 24;
    text->alignment = TextAnchor::MiddleCenter;
    Frame();
    const auto [inside, outside] = BrightInsideOutside(Rect(30, 100, 240, 60), 1);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // The drawn line is as wide as the headless measure says, centred in the rectangle.
    const float width = text->preferredWidth();
    // 150 is the label's centre, 30 + 240 / 2. Equal counts mean that narrowing the rectangle to
    // the measured width lost no lit pixel, so measuring and drawing agree and the tags add no
    // width.
    const auto [line, beyond] = BrightInsideOutside(Rect(150 - width * 0.5f, 100, width, 60), 1);
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(line, inside);
    // The coloured run is red.
    int red = 0;
    // Scanning the right half of the label is enough, because the red word ends the centred line.
    for (int x = 150; x < 270; ++x)
        for (int y = 100; y < 160; ++y)
            red += IsRed(At(static_cast<float>(x), static_cast<float>(y)));
    EXPECT_GT(red, 10);
}

TEST_F(UiDrawTest, ACanvasGroupAtAlphaZeroHidesItsTree) {
    GameObject* canvas = NewCanvas("Canvas", 0);
    auto* panel = Add<Image>(canvas, "Panel", Rect(0, 0, kWidth, kHeight));
    // The inner image is a child of the panel, not of the canvas, so a group on the panel has to
    // reach it through the hierarchy.
    auto* inner = Add<Image>(&panel->gameObject(), "Inner", Rect(10, 10, 50, 50));
    inner->color = Color::red;
    Frame();
    EXPECT_TRUE(Near(At(30, 30), {255, 0, 0}));
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0;
    Frame();
    EXPECT_TRUE(Near(At(30, 30), kBlack));
    EXPECT_TRUE(Near(At(200, 200), kBlack));
    group->alpha = 0.5f;
    Frame();
    // Half of white over black is 255 * 0.5 = 127.5, and the tolerance of 3 absorbs rounding in
    // the blend.
    EXPECT_TRUE(Near(At(200, 200), {128, 128, 128}, 3));
}

TEST_F(UiDrawTest, CanvasesStackBySortingOrder) {
    GameObject* below = NewCanvas("Below", 0);
    GameObject* above = NewCanvas("Above", 0);
    Add<Image>(below, "Green", Rect(50, 50, 100, 100))->color = Color::green;
    Add<Image>(above, "Red", Rect(50, 50, 100, 100))->color = Color::red;
    struct Case {
        int belowOrder, aboveOrder;
        Rgb shown;
    };
    // With equal orders the canvas created later covers the earlier one. Otherwise the higher
    // order wins whatever the creation order: 5 over 1 shows green, 3 over -1 shows red.
    for (const Case& c : {Case{0, 0, {255, 0, 0}}, Case{5, 1, {0, 255, 0}}, Case{-1, 3, {255, 0, 0}}}) {
        below->GetComponent<Canvas>()->sortingOrder = c.belowOrder;
        above->GetComponent<Canvas>()->sortingOrder = c.aboveOrder;
        Frame();
        EXPECT_TRUE(Near(At(100, 100), c.shown)) << c.belowOrder << " " << c.aboveOrder;
    }
}

TEST_F(UiDrawTest, AnOpenDropdownListsItsOptionsUnderItself) {
    GameObject* canvas = NewCanvas("Canvas", 0);
    auto* dropdown = Add<Dropdown>(canvas, "Region", Rect(20, 180, 120, 30));
    dropdown->AddOptions(std::vector<std::string>{"eu", "us"});
    Frame();
    EXPECT_TRUE(Near(At(80, 165), kBlack));
    dropdown->Show();
    Frame();
    // The dropdown's lower edge is at y = 180, so 165 and 135 are the middles of two rows as tall
    // as the dropdown (30), and y = 100 lies below both. No option was picked, so the first one
    // counts as chosen and has the lighter row.
    EXPECT_TRUE(Near(At(130, 165), {73, 73, 85}, 3));  // the chosen option's row, right of its text
    EXPECT_TRUE(Near(At(130, 135), {36, 36, 44}, 3));
    EXPECT_TRUE(Near(At(80, 100), kBlack));
}

// Issues one tinted box and one label on each OnGUI call, placed side by side so that their pixels
// can be told apart.
class GuiBoxes : public Component {
  public:
    void OnGUI() override {
        GUI::SetColor(Color::red);
        GUI::Box(Rect(10, 10, 100, 50), "");  // top-left origin: near the top of the window
        // The colour stays set for later GUI calls, so without this the label would be drawn in
        // red as well.
        GUI::SetColor(Color::white);
        GUIStyle style;
        style.fontSize = 20;
        GUI::Label(Rect(150, 10, 150, 40), "GUI", style);
    }
};

TEST_F(UiDrawTest, GuiDrawsAreFlippedFromTheirTopDownRectangles) {
    rt.CreateGameObject("Gui")->AddComponent<GuiBoxes>();
    Frame();
    // The box spans 10 to 60 down from the top, so its middle is 35 below the top edge. Unflipped
    // it would appear at y = 35, which must stay black. Red is only bounded from below, as the box
    // has its own shade, while the tint leaves no green.
    const Rgb box = At(60, kHeight - 35);
    EXPECT_GT(box.r, 20);
    EXPECT_EQ(box.g, 0);
    EXPECT_TRUE(Near(At(60, 35), kBlack));
    // The label's lower edge is 10 + 40 = 50 below the top. The box lies outside this rectangle,
    // so the zero count also needs the box to stay darker than the brightness limit.
    const auto [inside, outside] = BrightInsideOutside(Rect(150, kHeight - 50, 150, 40), 1);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST_F(UiDrawTest, AWorldTextDrawsWhereTheCameraSeesItAndNotBehindIt) {
    Camera* camera = AddCamera("Camera", Vector3::zero, Color::black);
    camera->gameObject().SetTag("MainCamera");
    GameObject* go = rt.CreateGameObject("Timer");
    go->transform().SetPosition(Vector3(1, 0.5f, 5));
    auto* label = go->AddComponent<WorldText>();
    label->text = "00:07";
    label->characterSize = 0.5f;
    Frame();
    WorldText::Placement at;
    ASSERT_TRUE(label->PlaceOn(*camera, at));
    const float size = static_cast<float>(at.fontSize);
    // The search area is derived from the placement the component reports: five font sizes wide
    // and two high around its screen point, so a font size of 20 gives 100 by 40 pixels.
    const Rect around(at.screen.x - size * 2.5f, at.screen.y - size, size * 5, size * 2);
    const auto [inside, outside] = BrightInsideOutside(around, 1);
    EXPECT_GT(inside, 30) << "glyphs around (" << at.screen.x << ", " << at.screen.y << ")";
    EXPECT_EQ(outside, 0);

    // Only the sign of the depth changes. The search area from the visible case is kept, so the
    // text must vanish from where it was.
    go->transform().SetPosition(Vector3(1, 0.5f, -5));
    Frame();
    EXPECT_EQ(BrightInsideOutside(around, 1).first, 0) << "behind the camera";
}

}  // namespace
}  // namespace kora::test
