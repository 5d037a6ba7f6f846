/*
 * Fills one feed row from a KillFeed record and starts the timer that takes it away again. Init is
 * the single entry point, and labels left unassigned are skipped.
 */
#include "hud/kill_feed_ui.h"

#include "hud/fade_out.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/rich_text.h"

namespace kora {

KORA_COMPONENT(gx_KillFeedUI) {
    d.Field("KillerText", &gx_KillFeedUI::KillerText);
    d.Field("KilledText", &gx_KillFeedUI::KilledText);
    d.Field("WeaponText", &gx_KillFeedUI::WeaponText);
    d.Field("KillTypeImage", &gx_KillFeedUI::KillTypeImage);
    d.Field("Alpha", &gx_KillFeedUI::Alpha);
}

void gx_KillFeedUI::Init(const KillFeed& line) {
    // Names and texts come from players: escaped, so a "<color=...>" in a name reads as written.
    if (Text* t = KillerText.get()) {
        t->text = RichText::Escape(line.Killer);
        t->color = line.KillerColor;
    }
    if (Text* t = KilledText.get()) {
        t->text = RichText::Escape(line.Killed);
        t->color = line.KilledColor;
    }
    if (Text* t = WeaponText.get()) t->text = RichText::Escape(line.HowKill);
    // Set both ways, so an ordinary kill hides the icon even if the row's template has it visible.
    if (Image* icon = KillTypeImage.get()) icon->gameObject().SetActive(line.HeatShot);
    // The sequence receives the row's own object and its Alpha group, so each row times itself
    // independently.
    StartSequence(ShowThenFadeOut(gameObject(), Alpha, ShowTime));
}

}  // namespace kora
