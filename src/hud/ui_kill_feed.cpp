/*
 * Turns kills into HUD entries by instantiating templates under panels, each new entry placed
 * first. Feed lines go through SetKillFeed; local kills either go to one fixed panel or become
 * separate entries through NewMultipleEntry. When a needed reference is absent the call is
 * dropped, with one warning for the feed and one for local kills.
 */
#include "hud/ui_kill_feed.h"

#include "hud/kill_cam_ui.h"
#include "hud/kill_feed_ui.h"
#include "hud/local_kill_ui.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"

namespace kora {

KORA_COMPONENT(gx_UIKillFeed) {
    d.Field("KillfeedTemplate", &gx_UIKillFeed::KillfeedTemplate);
    d.Field("KillfeedPanel", &gx_UIKillFeed::KillfeedPanel);
    d.Field("LocalKillTemplate", &gx_UIKillFeed::LocalKillTemplate);
    d.Field("LocalKillPanel", &gx_UIKillFeed::LocalKillPanel);
    d.Field("LocalKillIndividual", &gx_UIKillFeed::LocalKillIndividual);
    d.Field("KillCamUI", &gx_UIKillFeed::KillCamUI);
}

namespace {

// The caller's flag keeps a missing reference from logging again on every kill.
void WarnOnce(bool& warned, const char* text) {
    if (warned) return;
    warned = true;
    Debug::LogWarning(text);
}

}  // namespace

gx_UIKillFeed* gx_UIKillFeed::Instance() {
    return FindMatchInstance<gx_UIKillFeed>();
}

void gx_UIKillFeed::SetKillFeed(const KillFeed& line) {
    Transform* panel = KillfeedPanel.get();
    if (KillfeedTemplate.empty() || panel == nullptr) {
        WarnOnce(warnedFeed_,
                 "Kill feed: the HUD has no KillfeedPanel or KillfeedTemplate; feed lines are not shown");
        return;
    }
    GameObject* entry = Instantiate(KillfeedTemplate.name);
    if (entry == nullptr) return;
    entry->transform().SetParent(panel, false);
    entry->transform().SetAsFirstSibling();
    if (auto* ui = entry->GetComponent<gx_KillFeedUI>()) ui->Init(line);
}

// Both modes share warnedLocal_, so whichever finds its references unset first gives the only
// warning for local kills.
void gx_UIKillFeed::SetLocalKillFeed(const LocalKillInfo& info, gx_KillFeed::LocalKillDisplay mode) {
    if (mode == gx_KillFeed::LocalKillDisplay::Individual) {
        if (gx_LocalKillUI* panel = LocalKillIndividual.get())
            panel->InitIndividual(info);
        else
            WarnOnce(warnedLocal_,
                     "Kill feed: the HUD has no LocalKillIndividual panel; local kills are not shown");
        return;
    }
    // A head shot makes two entries. Each new entry goes to the front, so the plain kill entry,
    // made second, ends up before the head-shot one.
    if (info.HeadShot) NewMultipleEntry(info, true);
    NewMultipleEntry(info, false);
}

void gx_UIKillFeed::NewMultipleEntry(const LocalKillInfo& info, bool headShot) {
    Transform* panel = LocalKillPanel.get();
    if (LocalKillTemplate.empty() || panel == nullptr) {
        WarnOnce(warnedLocal_,
                 "Kill feed: the HUD has no LocalKillPanel or LocalKillTemplate; local kills are not shown");
        return;
    }
    GameObject* entry = Instantiate(LocalKillTemplate.name);
    if (entry == nullptr) return;
    entry->transform().SetParent(panel, false);
    entry->transform().SetAsFirstSibling();
    if (auto* ui = entry->GetComponent<gx_LocalKillUI>()) {
        // Assigned before InitMultiple, so the feed reference is already in place while the entry
        // is being filled.
        ui->KillFeed = gx_KillFeed::Instance();
        ui->InitMultiple(info, headShot);
    }
}

}  // namespace kora
