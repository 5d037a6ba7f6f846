/*
 * Scans the text once, keeping a stack of open tags and the start of the literal text not yet
 * emitted. ReadTag and ReadEscape recognise markup at the current position; when one matches, the
 * pending text is flushed to RunBuilder, which styles it from the stack and merges it with the
 * previous run where the style is equal. Unmatched characters simply stay in the pending text.
 * PlainText reuses Parse, and Escape is its inverse for plain input.
 */
#include "platform/ui/rich_text.h"

#include <charconv>

namespace kora {

namespace {

enum class TagKind { Bold, Size, Color };

// colorName is a view into the text being parsed, so an OpenTag must not outlive that text;
// RunBuilder copies the name into the run.
struct OpenTag {
    TagKind kind;
    int size = 0;
    std::string_view colorName;
    Color color;
};

struct Tag {
    bool closing = false;
    TagKind kind = TagKind::Bold;
    int size = 0;
    std::string_view value;
    Color color;
};

// Parses the tag that starts at text[0] == '<'; returns its length, or 0 when it is not a known tag.
size_t ReadTag(std::string_view text, Tag& tag) {
    size_t end = text.find('>');
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(1, end - 1);
    // Rejecting an inner '<' keeps a stray one from swallowing a later tag: in "< b <b>x" the
    // first '<' stays literal and <b> still applies.
    if (body.find('<') != std::string_view::npos) return 0;
    tag = Tag{};
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body;
    std::string_view value;
    size_t eq = body.find('=');
    if (eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
        // The size check stops a lone quote from serving as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    if (tag.closing) {
        if (eq != std::string_view::npos) return 0;
        if (name == "b")
            tag.kind = TagKind::Bold;
        else if (name == "size")
            tag.kind = TagKind::Size;
        else if (name == "color")
            tag.kind = TagKind::Color;
        else
            return 0;
        return end + 1;
    }
    if (name == "b" && eq == std::string_view::npos) {
        tag.kind = TagKind::Bold;
    } else if (name == "size") {
        int size = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The number must fill the whole value, so "12px" is refused, as are an empty value and
        // one that overflows. Zero is refused too, since a run's size of 0 means the component's
        // own size.
        if (ec != std::errc() || ptr != value.data() + value.size() || size <= 0) return 0;
        tag.kind = TagKind::Size;
        tag.size = size;
    } else if (name == "color") {
        // An empty name would read as no colour in TextRun::hasColor.
        if (value.empty() || !Color::TryParseHtml(value, tag.color)) return 0;
        tag.kind = TagKind::Color;
        tag.value = value;
    } else {
        return 0;
    }
    return end + 1;
}

// Decodes the two escapes at text[0] == '&'; returns the length consumed (0: a literal '&').
size_t ReadEscape(std::string_view text, char& out) {
    if (text.starts_with("&lt;")) {
        out = '<';
        return 4;
    }
    if (text.starts_with("&amp;")) {
        out = '&';
        return 5;
    }
    return 0;
}

class RunBuilder {
  public:
    explicit RunBuilder(std::vector<TextRun>& out) : out_(out) {}

    void Append(std::string_view piece, const std::vector<OpenTag>& stack) {
        if (piece.empty()) return;
        TextRun style;
        // The stack runs from outermost to innermost, so the inner tag wins: in
        // "<size=10><size=20>x" the run gets size 20.
        for (const OpenTag& t : stack) {
            if (t.kind == TagKind::Bold) style.bold = true;
            if (t.kind == TagKind::Size) style.size = t.size;
            if (t.kind == TagKind::Color) {
                style.colorName.assign(t.colorName);
                style.color = t.color;
            }
        }
        if (!out_.empty()) {
            TextRun& last = out_.back();
            // Colours are compared by name as written, so the same colour spelt in two ways gives
            // two runs.
            if (last.bold == style.bold && last.size == style.size && last.colorName == style.colorName) {
                last.text.append(piece);
                return;
            }
        }
        style.text.assign(piece);
        out_.push_back(std::move(style));
    }

  private:
    std::vector<TextRun>& out_;
};

}  // namespace

void RichText::Parse(std::string_view text, std::vector<TextRun>& out) {
    // This destroys the old runs, so text must not point into them.
    out.clear();
    RunBuilder runs(out);
    std::vector<OpenTag> stack;
    size_t literalStart = 0;
    size_t i = 0;
    auto flush = [&](size_t upTo) { runs.Append(text.substr(literalStart, upTo - literalStart), stack); };
    while (i < text.size()) {
        char c = text[i];
        if (c == '<') {
            Tag tag;
            size_t len = ReadTag(text.substr(i), tag);
            bool applies = len > 0 && (!tag.closing || (!stack.empty() && stack.back().kind == tag.kind));
            if (applies) {
                // Flush before changing the stack, because the pending text belongs to the style
                // in force before this tag.
                flush(i);
                if (tag.closing)
                    stack.pop_back();
                else
                    stack.push_back(OpenTag{tag.kind, tag.size, tag.value, tag.color});
                i += len;
                literalStart = i;
                continue;
            }
        } else if (c == '&') {
            char decoded = 0;
            size_t len = ReadEscape(text.substr(i), decoded);
            if (len > 0) {
                flush(i);
                // The decoded character goes straight to the run and is not scanned again, so
                // "&lt;b>" reads as "<b>" and opens no tag.
                runs.Append(std::string_view(&decoded, 1), stack);
                i += len;
                literalStart = i;
                continue;
            }
        }
        ++i;
    }
    // Emits the tail with whatever tags are still open.
    flush(text.size());
}

std::vector<TextRun> RichText::Parse(std::string_view text) {
    std::vector<TextRun> out;
    Parse(text, out);
    return out;
}

std::string RichText::PlainText(std::string_view text) {
    std::string plain;
    for (const TextRun& run : Parse(text))
        plain += run.text;
    return plain;
}

std::string RichText::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace kora
