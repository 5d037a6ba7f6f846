#pragma once
// One step of the kill-streak ladder, or one notice waiting to be shown.
#include <string>

namespace kora {

enum class KillType : int {
    Firts = 0,
    Double = 1,
    Multi = 2,
    Rambo = 3,
    Fantastic = 4,
    Unbelievable = 5,
    Boss = 6,
    HeatShot = 7,
};

struct gx_KillInfo {
    std::string KillName = "Firts";
    KillType m_Type = KillType::Firts;
    std::string KillLogo;  // sprite name
    std::string KillClip;  // audio clip name; empty plays nothing
    float TimeToShow = 5;
    bool AlredyShow = false;
};

}  // namespace kora
