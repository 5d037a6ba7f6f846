#pragma once
// Headless text measure. There is no font: every glyph advances half its font size (bold 0.55), and a line is
// 1.2 times the largest size on it. Presenters with real fonts measure differently; game code only uses the
// figures to centre and size things, which keeps layouts stable and tests exact.

#include <string_view>

#include "platform/engine/math.h"

namespace kora {

struct TextMetrics {
    static constexpr float kAdvance = 0.5f;
    static constexpr float kBoldAdvance = 0.55f;
    static constexpr float kLineHeight = 1.2f;

    // Width of the longest line and the total height, rich tags interpreted when `richText`.
    static Vector2 Measure(std::string_view text, int fontSize, bool richText, bool bold = false);
    // UTF-8 code points (continuation bytes do not count).
    static int CountGlyphs(std::string_view text);
};

}  // namespace kora
