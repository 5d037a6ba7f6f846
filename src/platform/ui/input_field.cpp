/*
 * Runs incoming text through Filtered, which asks Accepts about single-byte characters, then
 * stores the result and has ShowText refresh the text component. SetText, Type and Backspace raise
 * onValueChanged after that refresh, so a handler finds the stored and shown text in step. Type,
 * Backspace and Submit do nothing without focus. The text field is public, and a direct write to
 * it skips the filter, the display and the event.
 */
#include "platform/ui/input_field.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/component_registry.h"
#include "platform/ui/text_metrics.h"

namespace kora {

namespace {
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// Unrecognised lead bytes count as one byte, so a scan over malformed text still moves forward.
// For example 0xE2 >> 4 is 0xE, giving 3, while 0xF8 matches no pattern and gives 1.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}
}  // namespace

bool InputField::Accepts(char c, const std::string& current) const {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || (u < 0x20) || c == 0x7F) return false;  // one line, no control codes
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Alphanumeric:
            return u < 0x80 && std::isalnum(u);
        case ContentType::IntegerNumber:
            return (u < 0x80 && std::isdigit(u)) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return (u < 0x80 && std::isdigit(u)) || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
    }
    return false;
}

std::string InputField::Filtered(std::string_view value) const {
    // Non-ASCII characters are text, never digits or letters of the restricted types.
    const bool anyText = contentType == ContentType::Standard || contentType == ContentType::Password;
    std::string out;
    int glyphs = 0;
    size_t i = 0;
    while (i < value.size()) {
        if (IsContinuation(value[i])) {  // a stray continuation byte is not a character
            ++i;
            continue;
        }
        // The length is cut to the bytes left, so a sequence broken off at the end of the value
        // cannot carry i past it.
        const size_t len = std::min(Utf8Length(static_cast<unsigned char>(value[i])), value.size() - i);
        // Accepts sees what has been kept so far, not the raw input: as a DecimalNumber, "1-2.5.3"
        // becomes "12.53", because the minus is no longer first and the second point is a repeat.
        const bool ok = len == 1 ? Accepts(value[i], out) : anyText;
        if (ok) {
            // Rejected characters do not use up the limit: with a limit of 3, an IntegerNumber
            // field turns "a1b2c3d4" into "123".
            if (characterLimit > 0 && glyphs >= characterLimit) break;
            out.append(value.substr(i, len));
            ++glyphs;
        }
        i += len;
    }
    return out;
}

void InputField::SetText(std::string_view value) {
    std::string next = Filtered(value);
    // The comparison uses the filtered value, so setting "12a" on an IntegerNumber field holding
    // "12" raises nothing.
    if (next == text) return;
    text = std::move(next);
    ShowText();
    onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    text = Filtered(value);
    ShowText();
}

int InputField::Type(std::string_view typed) {
    if (!focused_ || !IsInteractable()) return 0;
    const std::string before = text;
    // The old text is filtered again together with the new, so the sign, point and limit rules see
    // what is already there. Typing "." after "1.5" yields "1.5" again and returns 0.
    const std::string next = Filtered(before + std::string(typed));
    if (next == before) return 0;
    const int taken = TextMetrics::CountGlyphs(next) - TextMetrics::CountGlyphs(before);
    text = next;
    ShowText();
    onValueChanged.Invoke(text);
    return taken;
}

void InputField::Backspace() {
    if (!focused_ || text.empty()) return;
    size_t end = text.size() - 1;
    // Steps back over continuation bytes to the lead byte, so a multi-byte character is removed
    // whole and never leaves a broken sequence.
    while (end > 0 && IsContinuation(text[end]))
        --end;
    text.erase(end);
    ShowText();
    onValueChanged.Invoke(text);
}

void InputField::Submit() {
    if (!focused_) return;
    // Focus is dropped before the events, so a handler that calls DeactivateInputField returns
    // early and does not raise onEndEdit a second time.
    focused_ = false;
    onSubmit.Invoke(text);
    onEndEdit.Invoke(text);
}

void InputField::ActivateInputField() {
    if (IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::Start() {
    text = Filtered(text);
    ShowText();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::ShowText() {
    Text* shown = textComponent.get();
    if (shown == nullptr) return;
    if (contentType == ContentType::Password) {
        // One asterisk per counted glyph, not per byte.
        shown->text.assign(static_cast<size_t>(TextMetrics::CountGlyphs(text)), '*');
    } else {
        // Escaping depends on the component parsing rich text; without parsing, "a<b" would be
        // displayed as "a&lt;b".
        shown->text = shown->supportRichText ? RichText::Escape(text) : text;
    }
}

KORA_COMPONENT(InputField) {
    d.Field("interactable", &InputField::interactable);
    d.Field("text", &InputField::text);
    d.Field("characterLimit", &InputField::characterLimit);
    d.Field("contentType", &InputField::contentType);
    d.Field("textComponent", &InputField::textComponent);
    d.Field("onValueChanged", &InputField::onValueChanged);
    d.Field("onEndEdit", &InputField::onEndEdit);
    d.Field("onSubmit", &InputField::onSubmit);
}

}  // namespace kora
