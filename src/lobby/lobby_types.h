#pragma once
// The lobby's enumerations and the mapping between the region drop-down and the region codes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kora {

// The enumeration name is the region token given to the service and stored on the device.
enum class SeverRegionCode : int32_t {
    eu = 0,
    us = 1,
    asia = 2,
    jp = 3,
    none = 4,
    au = 5,
    usw = 6,
    sa = 7,
    cae = 8,
    kr = 9,
    in = 10,
    ru = 11,
    rue = 12,
};

enum class LobbyState {
    PlayerName = 0,
    MainMenu = 1,
    Host = 2,
    Join = 3,
    Settings = 4,
    ChangeServer = 5,
    Quit = 6
};

struct RegionCodes {
    static constexpr int kCount = 13;
    // Drop-down entries: every code but `none`.
    static constexpr int kDropdownCount = kCount - 1;
    static std::string_view Token(SeverRegionCode code);
    static std::optional<SeverRegionCode> FromToken(std::string_view token);
    // Indices 0-3 are codes 0-3; from index 4 on the code is index + 1 (`none` is never offered).
    static SeverRegionCode FromDropdown(int index);
    static int ToDropdown(SeverRegionCode code);
};

}  // namespace kora
