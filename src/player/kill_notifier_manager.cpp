/*
 * Keeps running totals of the kills reported through NewKill; a head shot adds to both counters,
 * not just its own.
 */
#include "player/kill_notifier_manager.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_KillNotifierManager) {}

gx_KillNotifierManager* gx_KillNotifierManager::Instance() {
    return FindMatchInstance<gx_KillNotifierManager>();
}

void gx_KillNotifierManager::NewKill(bool heatshot) {
    ++Kills;
    if (heatshot) ++HeadShots;
}

}  // namespace kora
