/*
 * Translates between key names and codes in both directions. Letters and digits are computed from
 * their character value, F7 to F12 from their distance to F7, and the other named keys come from
 * one table that both functions scan from the top.
 */
#include "platform/media/key_code.h"

#include <array>
#include <cctype>
#include <string>

namespace kora {
namespace {

struct NamedKey {
    std::string_view name;
    KeyCode code;
};

// The first match wins, so "return" must stay above "enter": both names give KeyCode::Return, but
// KeyCodeName answers "return".
constexpr std::array<NamedKey, 31> kNamed = {{
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},
    {"enter", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"left shift", KeyCode::LeftShift},
    {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl},
    {"right ctrl", KeyCode::RightControl},
    {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt},
    {"delete", KeyCode::Delete},
    {"insert", KeyCode::Insert},
    {"home", KeyCode::Home},
    {"end", KeyCode::End},
    {"page up", KeyCode::PageUp},
    {"page down", KeyCode::PageDown},
    {"[enter]", KeyCode::KeypadEnter},
    {"[+]", KeyCode::KeypadPlus},
    {"[-]", KeyCode::KeypadMinus},
    {"f1", KeyCode::F1},
    {"f2", KeyCode::F2},
    {"f3", KeyCode::F3},
    {"f4", KeyCode::F4},
    {"f5", KeyCode::F5},
    {"f6", KeyCode::F6},
}};

// F7..F12 follow F6 in the enumeration; named by arithmetic rather than a longer table.
constexpr std::array<std::string_view, 6> kHighF = {"f7", "f8", "f9", "f10", "f11", "f12"};

}  // namespace

// Case does not matter, since a lower-cased copy is compared: "A" gives 97, and "F9" is entry 2 of
// kHighF, so F7 + 2. A lone "+" gives None, because the table spells that key "[+]".
KeyCode KeyCodeFromName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 1) {
        char c = lower[0];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
    }
    for (const NamedKey& k : kNamed) {
        if (k.name == lower) return k.code;
    }
    for (size_t i = 0; i < kHighF.size(); ++i) {
        if (kHighF[i] == lower)
            return static_cast<KeyCode>(static_cast<int>(KeyCode::F7) + static_cast<int>(i));
    }
    return KeyCode::None;
}

// The views point into static storage, so they stay valid after the call. For '7' the offset into
// kLetters is 26 + 7 = 33, just as 'c' gives 2.
std::string_view KeyCodeName(KeyCode code) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    int c = static_cast<int>(code);
    if (c >= 'a' && c <= 'z') return kLetters.substr(static_cast<size_t>(c - 'a'), 1);
    if (c >= '0' && c <= '9') return kLetters.substr(static_cast<size_t>(26 + c - '0'), 1);
    for (const NamedKey& k : kNamed) {
        if (k.code == code) return k.name;
    }
    // Holds only while F7 to F12 stay consecutive in KeyCode and kHighF keeps the same order.
    if (c >= static_cast<int>(KeyCode::F7) && c <= static_cast<int>(KeyCode::F12)) {
        return kHighF[static_cast<size_t>(c - static_cast<int>(KeyCode::F7))];
    }
    return {};
}

}  // namespace kora
