/*
 * Maps the streak ladder's data names to struct members and loads the asset. Callers share one
 * read-only object, so an entry must be copied before it is changed.
 */
#include "hud/kill_notifier_data.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/resources.h"

namespace kora {

// AlredyShow is left out because it is run-time state, which the manager resets on its own copy of
// the entry.
KORA_STRUCT(gx_KillInfo) {
    d.Field("KillName", &gx_KillInfo::KillName);
    d.Field("m_Type", &gx_KillInfo::m_Type);
    d.Field("KillLogo", &gx_KillInfo::KillLogo);
    d.Field("KillClip", &gx_KillInfo::KillClip);
    d.Field("TimeToShow", &gx_KillInfo::TimeToShow);
}

KORA_STRUCT(gx_KillNotifierData) {
    d.Field("KillsStreaks", &gx_KillNotifierData::KillsStreaks);
    d.Field("TimeToReset", &gx_KillNotifierData::TimeToReset);
    d.Field("TimeToShow", &gx_KillNotifierData::TimeToShow);
    d.Field("Delay", &gx_KillNotifierData::Delay);
    d.Field("HeatShotID", &gx_KillNotifierData::HeatShotID);
    d.Field("OverrideOnNewStreak", &gx_KillNotifierData::OverrideOnNewStreak);
}

// The result can be null, so callers need a fallback for each value they read.
std::shared_ptr<const gx_KillNotifierData> gx_KillNotifierData::Instance() {
    // Cached per runtime by the resources after the first load.
    return Resources::Load<gx_KillNotifierData>("KillNotifierData");
}

}  // namespace kora
