/*
 * Checks rectangle placement and text measurement against hand-computed pixels, without a runtime
 * or scene. A RectLayout lists anchorMin, anchorMax, pivot, position and sizeDelta, and takes its
 * parent Rect as an argument. The text test keeps changing one GUIStyle, so its later expectations
 * depend on the settings made before them.
 */
#include <gtest/gtest.h>

#include "platform/ui/gui_style.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text_metrics.h"

namespace kora {
namespace {

TEST(RectLayoutTest, PlacesByAnchorsPivotPositionAndSize) {
    const Rect parent(0, 0, 1280, 720);
    struct Case {
        const char* what;
        RectLayout layout;
        Rect expected;
    };
    // Size is the anchor span times the parent size plus sizeDelta: "stretched" gives 1280 - 20 =
    // 1260 by 720 - 40 = 680. The pivot lands on the anchor point plus the position: "top-right"
    // starts at 1280 - 5 - 40 = 1235.
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, Rect(590, 335, 100, 50)},
        {"bottom-left pivot at an offset",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
         Rect(10, 20, 100, 50)},
        {"top-right corner, pivot top-right",
         {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 30}},
         Rect(1235, 685, 40, 30)},
        {"stretched with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
         Rect(10, 20, 1260, 680)},
        {"horizontal stretch, bottom bar",
         {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 60}},
         Rect(0, 8, 1280, 60)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.layout.Place(parent), c.expected) << c.what;
    }
    // Nested: a child of an offset parent is placed in absolute pixels.
    RectLayout child{{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}};
    EXPECT_EQ(child.Place(Rect(100, 200, 50, 50)), Rect(105, 205, 10, 10));
}

TEST(RectLayoutTest, ScreenPointToLocalIsRelativeToPivotAndSetSizeKeepsAnchors) {
    const Rect parent(0, 0, 1280, 720);
    RectLayout pad{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}};
    EXPECT_EQ(pad.ToLocal(parent, Vector2(150, 300)), Vector2(50, 200));
    RectLayout centred{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}};
    EXPECT_EQ(centred.ToLocal(parent, Vector2(640, 360)), Vector2(0, 0));
    EXPECT_EQ(centred.ToLocal(parent, Vector2(540, 310)), Vector2(-100, -50));

    RectLayout stretch{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    // The stretch anchors stay, so sizeDelta has to go negative: 1000 - 1280 = -280 and 700 - 720
    // = -20.
    stretch.SetSize(parent, Vector2(1000, 700));
    EXPECT_EQ(stretch.sizeDelta, Vector2(-280, -20));
    EXPECT_EQ(stretch.Place(parent), Rect(140, 10, 1000, 700));
}

TEST(GUIStyleTest, CalcSizeMeasuresVisibleGlyphsPerLine) {
    GUIStyle style;
    style.fontSize = 20;
    // 5 glyphs × 10 px, one line of 24 px.
    EXPECT_EQ(style.CalcSize("Hello"), Vector2(50, 24));
    // Tags do not count; size tags change the glyphs they cover and the line height.
    EXPECT_EQ(style.CalcSize("TEAM A WON\n<size=10>WAIT...</size>"), Vector2(100, 24 + 12));
    // With rich text off the tags are ordinary glyphs: 8 characters at 10 px.
    style.richText = false;
    EXPECT_EQ(style.CalcSize("<b>x</b>").x, 80.0f);
    style.richText = true;
    // Bold is wider; padding adds on; code points, not bytes, count.
    EXPECT_EQ(style.CalcSize("<b>ab</b>").x, 22.0f);
    // The first two values add 5 to the width, the last two 9 to the height, even around empty
    // text.
    style.padding = {2, 3, 4, 5};
    EXPECT_EQ(style.CalcSize("\xC3\xA9t\xC3\xA9"), Vector2(30 + 5, 24 + 9));
    EXPECT_EQ(style.CalcSize(""), Vector2(5, 9));
    GUIStyle defaults;
    EXPECT_EQ(defaults.CalcSize("ab"), Vector2(14, 14 * TextMetrics::kLineHeight));
}

}  // namespace
}  // namespace kora
