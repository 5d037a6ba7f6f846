#pragma once
// Styles of the immediate-mode GUI: font size and style, alignment, text colour, background, padding. A skin
// is the set of styles a component draws with; content authors both as designer fields.

#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace kora {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

struct GUIStyleState {
    std::string background;  // texture name; empty: none
    Color textColor = Color::white;
};

struct GUIContent {
    std::string text;
    std::string image;  // texture name
    GUIContent() = default;
    GUIContent(std::string_view t) : text(t) {}  // NOLINT: a string is the common content
};

struct GUIStyle {
    static constexpr int kDefaultFontSize = 14;

    std::string name;
    int fontSize = 0;  // 0: the default size
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    GUIStyleState normal;
    RectOffset padding;
    bool richText = true;
    bool wordWrap = false;

    int effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
    // Size of `content` drawn unwrapped in this style, padding included.
    Vector2 CalcSize(const GUIContent& content) const;
    Vector2 CalcSize(std::string_view text) const;
};

struct GUISkin {
    GUIStyle label;
    GUIStyle box = DefaultBox();
    static GUIStyle DefaultBox() {
        GUIStyle s;
        s.alignment = TextAnchor::UpperCenter;
        s.padding = {4, 4, 4, 4};
        return s;
    }
};

}  // namespace kora
