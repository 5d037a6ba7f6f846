/*
 * Subscribes to kill events while enabled and turns each into a line of text, stored and logged.
 * Direct calls to OnKillFeed take the same path.
 */
#include "player/kill_feed.h"

#include "core/event_handler.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"

namespace kora {

KORA_COMPONENT(gx_KillFeed) {}

gx_KillFeed* gx_KillFeed::Instance() {
    return FindMatchInstance<gx_KillFeed>();
}

void gx_KillFeed::OnEnable() {
    gx_EventHandler::OnKillFeed().Add(
        this, [this](std::string kl, std::string kd, std::string hw, std::string team, int gid, int hs) {
            OnKillFeed(kl, kd, hw, team, gid, hs);
        });
}

void gx_KillFeed::OnDisable() {
    // The handler captures this, so it must not outlive the component's enabled time.
    gx_EventHandler::RemoveOwner(this);
}

void gx_KillFeed::OnKillFeed(const std::string& kl, const std::string& kd, const std::string& hw,
                             const std::string&, int gid, int) {
    // Without a victim name the line has just two parts.
    std::string line = kd.empty() ? Format("{0} {1}", kl, hw) : Format("{0} {1} {2}", kl, hw, kd);
    Debug::Log("Kill feed: " + line);
    Lines.push_back(std::move(line));
    // Pushed together with Lines, so equal indices belong together.
    GunIDs.push_back(gid);
}

}  // namespace kora
