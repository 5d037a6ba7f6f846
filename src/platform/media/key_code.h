#pragma once
// Keyboard keys by code. Letters and digits use their lower-case ASCII value so a key reads as its
// character; the rest sit above 255. Names are the lower-case words content and scripted players use.

#include <cstdint>
#include <string_view>

namespace kora {

enum class KeyCode : uint16_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow = 256,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    KeypadEnter,
    KeypadPlus,
    KeypadMinus,
    Count
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// "a", "1", "space", "left shift", "up", "f1" ...; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
// The name KeyCodeFromName accepts; empty for codes without one.
std::string_view KeyCodeName(KeyCode code);

}  // namespace kora
