/*
 * Turns a label's string into styled runs and a size. The runs are cached in mutable members and
 * returned by reference, so a call after a text change rewrites what an earlier caller still
 * refers to; the size is measured anew each time.
 */
#include "platform/ui/text.h"

#include "platform/engine/component_registry.h"
#include "platform/ui/text_metrics.h"

namespace kora {

const std::vector<TextRun>& Text::runs() const {
    // The fields are public and written directly, so a change is found by comparing them with
    // copies from the last parse.
    if (!parsedOnce_ || parsed_ != text || parsedRich_ != supportRichText) {
        parsed_ = text;
        parsedRich_ = supportRichText;
        parsedOnce_ = true;
        if (supportRichText) {
            RichText::Parse(text, runs_);
        } else {
            runs_.clear();
            // An empty text gives no runs, not one empty run.
            if (!text.empty()) runs_.emplace_back().text = text;
        }
    }
    return runs_;
}

Vector2 Text::preferredSize() const {
    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    return TextMetrics::Measure(text, fontSize, supportRichText, bold);
}

KORA_COMPONENT(Text) {
    d.Field("text", &Text::text);
    d.Field("fontSize", &Text::fontSize);
    d.Field("fontStyle", &Text::fontStyle);
    d.Field("alignment", &Text::alignment);
    d.Field("supportRichText", &Text::supportRichText);
    d.Field("color", &Text::color);
    d.Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace kora
