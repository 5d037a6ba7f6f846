#pragma once
// Rich text as the UI and the GUI draw it: <b>, <size=N> and <color=name|#RRGGBB|#RRGGBBAA>, nested. The text
// is stored verbatim; Parse turns it into styled runs for the presenter and for text measure. Anything that
// is not a well-formed known tag (unknown names, bad values, a closing tag that does not close the innermost
// open one) stays literal text. A tag left open applies to the end of the text.
//
// Player-supplied text (nick names, chat) goes through Escape before it is embedded, so "<color=red>" in a
// name reads literally. Escape writes "&lt;" for '<' and "&amp;" for '&'; Parse turns those two back into
// characters.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace kora {

struct TextRun {
    std::string text;
    bool bold = false;
    int size = 0;           // 0: the component's own font size
    std::string colorName;  // the tag's value as written ("red", "#70ABFF"); empty: the component's colour
    Color color = Color::white;
    bool hasColor() const { return !colorName.empty(); }
    bool operator==(const TextRun&) const = default;
};

class RichText {
  public:
    // Runs in text order; adjacent text of the same style is one run. No empty runs.
    static std::vector<TextRun> Parse(std::string_view text);
    static void Parse(std::string_view text, std::vector<TextRun>& out);
    // The text a reader sees: tags removed, escapes decoded.
    static std::string PlainText(std::string_view text);
    // Makes `text` inert inside rich text: Parse(Escape(t)) yields exactly t as one plain run.
    static std::string Escape(std::string_view text);
};

}  // namespace kora
