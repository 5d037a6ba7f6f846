/*
 * Gives each damage cause a fixed name and tells whether a raw number is one of the causes; the
 * name of an unlisted number falls back to "Player".
 */
#include "core/damage_cause.h"

namespace kora {

std::string_view NameOf(DamageCause cause) {
    switch (cause) {
        case DamageCause::Player:
            return "Player";
        case DamageCause::Bot:
            return "Bot";
        case DamageCause::Explosion:
            return "Explosion";
        case DamageCause::FallDamage:
            return "FallDamage";
        case DamageCause::Self:
            return "Self";
        case DamageCause::Map:
            return "Map";
        case DamageCause::Fire:
            return "Fire";
    }
    return "Player";
}

bool IsDamageCause(int32_t value) {
    // So 7 passes, while 2, 8 and -1 fail.
    return value >= 0 && value <= 7 && value != 2;
}

}  // namespace kora
