/*
 * Shows the kick vote and passes the local player's request on to the vote manager. The manager
 * drives the window through opening, local vote, new counts and finish; the scoreboard's button
 * goes the other way through RequestVotation. The window hides itself by a timer after the result.
 */
#include "social/kick_votation_ui.h"

#include "core/game_texts.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/engine/string_format.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_method_registry.h"
#include "social/kick_votation.h"

namespace kora {

KORA_COMPONENT(gx_KickVotationUI) {
    d.Field("Window", &gx_KickVotationUI::Window);
    d.Field("TitleText", &gx_KickVotationUI::TitleText);
    d.Field("VotingText", &gx_KickVotationUI::VotingText);
    d.Field("YesText", &gx_KickVotationUI::YesText);
    d.Field("NoText", &gx_KickVotationUI::NoText);
    d.Field("VoteConfirmation", &gx_KickVotationUI::VoteConfirmation);
    d.Field("KeyInfoUI", &gx_KickVotationUI::KeyInfoUI);
}
KORA_UI_METHOD(gx_KickVotationUI, RequestVotation);
KORA_UI_METHOD(gx_KickVotationUI, Hide);

namespace {

// An unassigned label is skipped, so a window lacking some parts still works with the rest.
void Set(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

}  // namespace

void gx_KickVotationUI::Awake() {
    if (KickManager.get() == nullptr)
        KickManager = Ref<gx_KickVotation>(FindObjectOfType<gx_KickVotation>(true));
    Show(Window, false);
}

void gx_KickVotationUI::OpenVotatation(net::Player again, net::Player By) {
    // A vote that opens within 3 s of the last result would otherwise be hidden by that result's
    // timer.
    CancelInvoke("Hide");
    // Kept for OnFinish, which gets only the outcome, after the manager has already cleared its
    // target.
    CacheTargetName = again.NickName();
    Set(TitleText, Format(gx_GameTexts::VoteBy, RichText::Escape(By.NickName())));
    Set(VotingText, Format(gx_GameTexts::KickQuestion, RichText::Escape(CacheTargetName)));
    Set(YesText, "0");
    Set(NoText, "0");
    Set(VoteConfirmation, "");
    const gx_KickVotation* manager = KickManager.get();
    // The vote's target sees no key hints. This relies on the manager setting isAgainMy before it
    // opens the window.
    Show(KeyInfoUI, manager == nullptr || !manager->isAgainMy);
    Show(Window, true);
}

void gx_KickVotationUI::OnSendLocalVote(bool yes) {
    Show(KeyInfoUI, false);
    Set(VoteConfirmation,
        Format(gx_GameTexts::YouVote, yes ? "<color=green>YES</color>" : "<color=red>NO</color>"));
}

void gx_KickVotationUI::OnReceiveVote(int yes, int no) {
    Set(YesText, std::to_string(yes));
    Set(NoText, std::to_string(no));
}

void gx_KickVotationUI::OnFinish(bool yes) {
    Set(VotingText, Format(yes ? gx_GameTexts::KickConfirmation : gx_GameTexts::KickFailed,
                           RichText::Escape(CacheTargetName)));
    Show(KeyInfoUI, false);
    Invoke("Hide", 3.0f, [this] { Hide(); });
}

void gx_KickVotationUI::RequestVotation() {
    gx_UIReferences* hud = gx_UIReferences::Instance();
    if (hud == nullptr) return;
    // The selected player is read before the pop-up is closed with an empty player. The pop-up
    // closes even if the manager turns the request down.
    if (gx_KickVotation* manager = KickManager.get()) manager->RequestKick(hud->PlayerPopUp);
    hud->OpenScoreboardPopUp(false, net::Player());
}

void gx_KickVotationUI::Hide() {
    Show(Window, false);
}

}  // namespace kora
