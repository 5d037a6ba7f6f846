/*
 * Estimates text size without a font, from a fixed advance per code point scaled by the run's
 * size. Measure walks the runs, carrying the open line's width and largest size across run
 * borders, and closes a line at each newline and once more at the end.
 */
#include "platform/ui/text_metrics.h"

#include <vector>

#include "platform/ui/rich_text.h"

namespace kora {

int TextMetrics::CountGlyphs(std::string_view text) {
    int n = 0;
    for (char c : text) {
        // Continuation bytes have the bit form 10xxxxxx, which the mask 0xC0 isolates.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

Vector2 TextMetrics::Measure(std::string_view text, int fontSize, bool richText, bool bold) {
    if (fontSize <= 0) fontSize = 1;
    std::vector<TextRun> runs;
    if (richText) {
        RichText::Parse(text, runs);
    } else if (!text.empty()) {
        runs.emplace_back().text.assign(text);
    }
    float widest = 0, height = 0;
    float lineWidth = 0;
    int lineSize = 0;
    auto endLine = [&] {
        widest = Mathf::Max(widest, lineWidth);
        // A blank line has lineSize 0 and takes the base size: "a\n\nb" at size 20 is three lines
        // of 24, 72 in all.
        height += kLineHeight * static_cast<float>(lineSize > 0 ? lineSize : fontSize);
        lineWidth = 0;
        lineSize = 0;
    };
    for (const TextRun& run : runs) {
        const int size = run.size > 0 ? run.size : fontSize;
        const float advance = (run.bold || bold) ? kBoldAdvance : kAdvance;
        std::string_view rest = run.text;
        while (true) {
            size_t nl = rest.find('\n');
            std::string_view piece = rest.substr(0, nl);
            if (!piece.empty()) {
                lineWidth += advance * static_cast<float>(size) * static_cast<float>(CountGlyphs(piece));
                lineSize = Mathf::Max(lineSize, size);
            }
            // No newline left in this run: the line stays open, as the next run may continue it.
            if (nl == std::string_view::npos) break;
            endLine();
            rest.remove_prefix(nl + 1);
        }
    }
    // Tested on the source text, not the runs, so a non-empty text that yields no runs still gets
    // one line's height.
    if (text.empty()) return Vector2(0, 0);
    endLine();
    return Vector2(widest, height);
}

}  // namespace kora
