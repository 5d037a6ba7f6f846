#pragma once
// The kill-streak ladder and its timings: content/KillNotifierData.json, loaded once per client. The entry
// at `HeatShotID` is the head-shot notice; counting never reaches the last entry.
#include <memory>
#include <vector>

#include "hud/kill_info.h"

namespace kora {

struct gx_KillNotifierData {
    std::vector<gx_KillInfo> KillsStreaks;
    float TimeToReset = 7.0f;  // a streak ends this many seconds after its last kill
    float TimeToShow = 3.0f;   // display time of one notice
    float Delay = 1.0f;        // pause between two notices
    int HeatShotID = 8;
    bool OverrideOnNewStreak = true;

    // This client's asset; null (with the error logged) when the file is missing or malformed.
    static std::shared_ptr<const gx_KillNotifierData> Instance();
};

}  // namespace kora
