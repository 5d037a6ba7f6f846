#pragma once
// What a client's HUD shows of the kill feed, read as a player would see it.
#include <string>
#include <vector>

#include "hud/kill_feed.h"
#include "hud/kill_feed_ui.h"
#include "hud/kill_notifier_manager.h"
#include "hud/local_kill_ui.h"
#include "hud/ui_kill_feed.h"
#include "match_cluster.h"

namespace kora::test {

// The feed lines on client i's screen, newest first.
inline std::vector<gx_KillFeedUI*> FeedLines(MatchCluster& c, int i) {
    return c.With(i, [] {
        std::vector<gx_KillFeedUI*> lines;
        gx_UIKillFeed* ui = gx_UIKillFeed::Instance();
        Transform* panel = ui != nullptr ? ui->KillfeedPanel.get() : nullptr;
        for (int k = 0; panel != nullptr && k < panel->childCount(); ++k) {
            GameObject& line = panel->GetChild(k)->gameObject();
            if (auto* entry = line.GetComponent<gx_KillFeedUI>()) lines.push_back(entry);
        }
        return lines;
    });
}

// The multiple-mode entries under client i's local kill panel, newest first.
inline std::vector<gx_LocalKillUI*> LocalEntries(MatchCluster& c, int i) {
    return c.With(i, [] {
        std::vector<gx_LocalKillUI*> entries;
        Transform* panel = gx_UIKillFeed::Instance()->LocalKillPanel.get();
        for (int k = 0; panel != nullptr && k < panel->childCount(); ++k) {
            GameObject& entry = panel->GetChild(k)->gameObject();
            if (auto* ui = entry.GetComponent<gx_LocalKillUI>()) entries.push_back(ui);
        }
        return entries;
    });
}

inline gx_KillFeed& Feed(MatchCluster& c, int i) {
    return *c.Get<gx_KillFeed>(i);
}

}  // namespace kora::test
