#pragma once
// The soldier class of a player; the stored value is this number.

#include <cstdint>
#include <string_view>

namespace kora {

enum class PlayerClass : int32_t { Assault = 0, Recon = 1, Support = 2, Engineer = 3 };

// The enumeration name; "" outside it.
inline std::string_view NameOf(PlayerClass pc) {
    switch (pc) {
        case PlayerClass::Assault:
            return "Assault";
        case PlayerClass::Recon:
            return "Recon";
        case PlayerClass::Support:
            return "Support";
        case PlayerClass::Engineer:
            return "Engineer";
    }
    return "";
}

}  // namespace kora
