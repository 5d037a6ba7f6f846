/*
 * Adds every credited bot kill to one shared count; the killer's name goes only to the log.
 */
#include "player/ai_mananger.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"

namespace kora {

KORA_COMPONENT(gx_AIMananger) {}

gx_AIMananger* gx_AIMananger::Instance() {
    return FindMatchInstance<gx_AIMananger>();
}

void gx_AIMananger::SetBotKill(const std::string& killerName) {
    ++BotKills;
    Debug::Log("Bot kill credited to " + killerName);
}

}  // namespace kora
