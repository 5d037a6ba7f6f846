/*
 * Shows the local player's kill and its score in one of two ways. InitIndividual refills a single
 * reused panel, and IndividualTimes later hides it and tells the kill feed, which may answer with
 * the next kill. InitMultiple fills an entry that fades out alone and reports nothing back.
 */
#include "hud/local_kill_ui.h"

#include "core/game_data.h"
#include "core/game_texts.h"
#include "hud/fade_out.h"
#include "hud/kill_feed.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/ui/rich_text.h"

namespace kora {

KORA_COMPONENT(gx_LocalKillUI) {
    d.Field("NameText", &gx_LocalKillUI::NameText);
    d.Field("ValueText", &gx_LocalKillUI::ValueText);
    d.Field("ExtraText", &gx_LocalKillUI::ExtraText);
    d.Field("CircleAnim", &gx_LocalKillUI::CircleAnim);
    d.Field("Anim", &gx_LocalKillUI::Anim);
    d.Field("Alpha", &gx_LocalKillUI::Alpha);
    d.Field("KillFeed", &gx_LocalKillUI::KillFeed);
}

namespace {

// Returns a copy, with default rewards when the game data is not available.
ScoreRewards Rewards() {
    const gx_GameData* data = gx_GameData::Instance();
    return data != nullptr ? data->ScoreReward : ScoreRewards{};
}

void SetText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

}  // namespace

void gx_LocalKillUI::InitIndividual(const LocalKillInfo& info) {
    const ScoreRewards score = Rewards();
    // Upper-cased before escaping, so the change of case can't alter what the escape adds.
    const std::string weapon = RichText::Escape(ToUpperInvariant(info.Weapon));
    const std::string headShot = ToUpperInvariant(gx_GameTexts::HeadShot);
    SetText(NameText, RichText::Escape(info.Killed));
    SetText(ValueText, info.HeadShot ? headShot : ToUpperInvariant(gx_GameTexts::KillingInAction));
    // With 100 points per kill and 50 per head shot, a head shot reads "+100" beside the weapon
    // and "+50" on a second line; other kills get the first line only.
    SetText(ExtraText, info.HeadShot ? Format("{0} <b>+{1}</b>\n{2} +{3}", weapon, score.ScorePerKill,
                                              headShot, score.ScorePerHeadShot)
                                     : Format("{0} <b>+{1}</b>", weapon, score.ScorePerKill));
    // Has to come before the animations and the sequence, because IndividualTimes leaves the panel
    // inactive after the previous kill.
    gameObject().SetActive(true);
    if (Animator* circle = CircleAnim.get()) circle->Play("play", -1, 0);
    if (Animator* anim = Anim.get()) {
        anim->SetBool("show", true);
        anim->Play("show", -1, 0);
    }
    const gx_KillFeed* feed = KillFeed.get();
    // Ends timing left over from an earlier kill, which would otherwise hide this one too soon.
    StopAllSequences();
    StartSequence(IndividualTimes(feed != nullptr ? feed->IndividualShowTime : 3.0f));
}

// The headShot argument, not info.HeadShot, picks the content, so one kill can fill two entries:
// one with the victim and kill score, another with the bonus.
void gx_LocalKillUI::InitMultiple(const LocalKillInfo& info, bool headShot) {
    const ScoreRewards score = Rewards();
    if (headShot) {
        SetText(NameText, std::string(gx_GameTexts::HeatShotBonus));
        SetText(ValueText, std::to_string(score.ScorePerHeadShot));
    } else {
        SetText(NameText, RichText::Escape(info.Killed));
        SetText(ValueText, std::to_string(score.ScorePerKill));
    }
    StartSequence(ShowThenFadeOut(gameObject(), Alpha, MultipleShowTime));
}

Sequence gx_LocalKillUI::IndividualTimes(float showTime) {
    co_await WaitForSeconds(showTime);
    float hideTime = 0;
    if (Animator* anim = Anim.get()) {
        anim->SetBool("show", false);
        // The wait before hiding is the length of the current state on layer 0; with no animator,
        // or a length of 0, the panel hides at once.
        hideTime = anim->GetCurrentAnimatorStateInfo(0).length;
    }
    if (hideTime > 0) co_await WaitForSeconds(hideTime);
    // Hiding stops this sequence after this step; the feed may show its next kill on this panel at once.
    Ref<gx_KillFeed> feed = KillFeed;
    gameObject().SetActive(false);
    // Has to follow the deactivation: this call can refill and reactivate the same panel, and
    // hiding it afterwards would remove the new kill.
    if (gx_KillFeed* f = feed.get()) f->LocalDisplayDone();
}

}  // namespace kora
