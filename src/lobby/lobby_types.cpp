/*
 * Translates region codes to and from their text tokens by table position, and to and from
 * drop-down indices by skipping the code `none`.
 */
#include "lobby/lobby_types.h"

#include <array>

namespace kora {

namespace {

// The position is the code's numeric value, so the order must follow SeverRegionCode exactly.
constexpr std::array<std::string_view, RegionCodes::kCount> kTokens = {
    "eu", "us", "asia", "jp", "none", "au", "usw", "sa", "cae", "kr", "in", "ru", "rue"};

}  // namespace

std::string_view RegionCodes::Token(SeverRegionCode code) {
    // A negative code becomes a huge size_t, so one comparison catches both ends.
    const auto i = static_cast<size_t>(code);
    return i < kTokens.size() ? kTokens[i] : std::string_view("none");
}

std::optional<SeverRegionCode> RegionCodes::FromToken(std::string_view token) {
    for (size_t i = 0; i < kTokens.size(); ++i)
        if (kTokens[i] == token) return static_cast<SeverRegionCode>(i);
    return std::nullopt;
}

SeverRegionCode RegionCodes::FromDropdown(int index) {
    // Out-of-range indices go to the nearest entry: -1 gives 0 (eu), and 99 gives 11, which
    // becomes code 12 (rue).
    if (index < 0) index = 0;
    if (index >= kDropdownCount) index = kDropdownCount - 1;
    return static_cast<SeverRegionCode>(index < 4 ? index : index + 1);
}

int RegionCodes::ToDropdown(SeverRegionCode code) {
    const int c = static_cast<int>(code);
    // Reverses the shift in FromDropdown: au is code 5 and entry 4.
    return c > 4 ? c - 1 : c;
}

}  // namespace kora
