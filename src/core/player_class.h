#pragma once
// The soldier class of a player; the stored value is this number.

#include <cstdint>

namespace kora {

enum class PlayerClass : int32_t { Assault = 0, Recon = 1, Support = 2, Engineer = 3 };

}  // namespace kora
