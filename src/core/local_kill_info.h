#pragma once
// A kill scored by the local player, as the kill feed shows it.

#include <string>

namespace kora {

struct LocalKillInfo {
    std::string Killed;  // victim's name
    std::string Weapon;  // weapon name
    bool HeadShot = false;
    int Score = 0;  // score gained
};

}  // namespace kora
