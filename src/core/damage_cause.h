#pragma once
// What caused a portion of damage; travels over the network as its number (there is no 2).
#include <cstdint>
#include <string_view>

namespace kora {

enum class DamageCause : int32_t {
    Player = 0,
    Bot = 1,
    Explosion = 3,
    FallDamage = 4,
    Self = 5,
    Map = 6,
    Fire = 7,
};

std::string_view NameOf(DamageCause cause);
// Whether `value` is one of the causes (wire input).
bool IsDamageCause(int32_t value);

}  // namespace kora
