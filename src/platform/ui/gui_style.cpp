/*
 * Measures text in a style and registers the style structs' fields by name. Both CalcSize
 * overloads end in the text one, which adds padding to the measured size. The field lists cover
 * nested structs too, as a skin holds styles and a style holds a state and padding.
 */
#include "platform/ui/gui_style.h"

#include "platform/engine/component_registry.h"
#include "platform/ui/text_metrics.h"

namespace kora {

Vector2 GUIStyle::CalcSize(std::string_view text) const {
    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    Vector2 size = TextMetrics::Measure(text, effectiveFontSize(), richText, bold);
    // The default box pads 4 on each side, so it adds 8 to both width and height.
    return Vector2(size.x + static_cast<float>(padding.horizontal()),
                   size.y + static_cast<float>(padding.vertical()));
}

Vector2 GUIStyle::CalcSize(const GUIContent& content) const {
    // Only the text counts; an image in the content adds nothing to the size.
    return CalcSize(std::string_view(content.text));
}

KORA_STRUCT(RectOffset) {
    d.Field("left", &RectOffset::left);
    d.Field("right", &RectOffset::right);
    d.Field("top", &RectOffset::top);
    d.Field("bottom", &RectOffset::bottom);
}

KORA_STRUCT(GUIStyleState) {
    d.Field("background", &GUIStyleState::background);
    d.Field("textColor", &GUIStyleState::textColor);
}

KORA_STRUCT(GUIStyle) {
    d.Field("name", &GUIStyle::name);
    d.Field("fontSize", &GUIStyle::fontSize);
    d.Field("fontStyle", &GUIStyle::fontStyle);
    d.Field("alignment", &GUIStyle::alignment);
    d.Field("normal", &GUIStyle::normal);
    d.Field("padding", &GUIStyle::padding);
    d.Field("richText", &GUIStyle::richText);
    d.Field("wordWrap", &GUIStyle::wordWrap);
}

KORA_STRUCT(GUISkin) {
    d.Field("label", &GUISkin::label);
    d.Field("box", &GUISkin::box);
}

}  // namespace kora
