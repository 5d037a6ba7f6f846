/*
 * Holds the component that answers for bot statistics in a slot of the current runtime; callers
 * must handle a null from Find.
 */
#include "match/bot_statistics.h"

#include "platform/engine/engine.h"

namespace kora {

namespace {

struct BotStatisticsSlot {
    Ref<Component> manager;
};

}  // namespace

void BotStatistics::Register(Component& manager) {
    // A later registration replaces the earlier one; without a runtime nothing is recorded.
    if (Runtime* runtime = Runtime::Current()) runtime->Service<BotStatisticsSlot>().manager = &manager;
}

IBotStatistics* BotStatistics::Find() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    Component* manager = runtime->Service<BotStatisticsSlot>().manager.get();
    if (manager == nullptr || manager->destroyRequested()) return nullptr;
    // Register accepts any component, so the interface is checked here.
    return dynamic_cast<IBotStatistics*>(manager);
}

}  // namespace kora
