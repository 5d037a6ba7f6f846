#pragma once
// A label. `text` is stored as written, rich tags included; runs() gives the styled runs to draw. Text that
// comes from players is embedded through RichText::Escape.

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/gui_style.h"
#include "platform/ui/rich_text.h"

namespace kora {

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;

    // Parsed on demand when the text changed; one plain run when rich text is off.
    const std::vector<TextRun>& runs() const;
    // Unwrapped size of the text in the headless measure.
    Vector2 preferredSize() const;
    float preferredWidth() const { return preferredSize().x; }
    float preferredHeight() const { return preferredSize().y; }

  private:
    mutable std::vector<TextRun> runs_;
    mutable std::string parsed_;
    mutable bool parsedRich_ = true;
    mutable bool parsedOnce_ = false;
};

}  // namespace kora
