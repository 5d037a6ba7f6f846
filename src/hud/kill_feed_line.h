#pragma once
// One kill-feed line as the HUD shows it: two names in their colours, the text between them and the
// head-shot icon. `GunID` is carried (weapon or notice code) but not drawn.
#include <string>

#include "platform/engine/math.h"

namespace kora {

struct KillFeed {
    std::string Killer;  // "[Server]" when the line came without one
    std::string Killed;
    std::string HowKill;
    bool HeatShot = false;
    int GunID = 0;
    Color KillerColor = Color::white;
    Color KilledColor = Color::white;
    float TimeToShow = 0;  // kept with the record; a line always shows for 10 s
};

}  // namespace kora
