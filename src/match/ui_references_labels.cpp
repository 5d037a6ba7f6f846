// The HUD's labels, notices, the weapon pick-up prompt, the fades and the respawn countdown.
#include <cmath>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "match/kill_cam_panel_view.h"
#include "match/player_ui_bank.h"
#include "match/room_menu.h"
#include "match/ui_references.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/ui/image.h"

namespace kora {

namespace {

// A reference that resolves to null is skipped, so the methods below can switch panels without
// testing each one first.
void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

}  // namespace

void gx_UIReferences::SetWaitingPlayersText(const std::string& text, bool show) {
    Text* label = WaitingPlayersText.get();
    if (label == nullptr) return;
    label->text = text;
    // The label's parent is switched, not the label, so whatever else sits under that parent
    // appears and goes with the text. A label without a parent only has its text changed.
    if (Transform* parent = label->transform().parent()) parent->gameObject().SetActive(show);
}

void gx_UIReferences::SetFinalText(RoundStyle style, const std::string& winner) {
    Show(FinalUI, true);
    if (Text* t = FinalUIText.get())
        t->text = std::string(style == RoundStyle::OneMacht ? gx_GameTexts::FinalOneMatch
                                                            : gx_GameTexts::FinalRounds);
    if (Text* t = FinalWinnerText.get())
        t->text = ToUpperInvariant(Format("{0} {1}", winner, gx_GameTexts::FinalWinner));
}

void gx_UIReferences::SetCountDown(int count) {
    if (Text* t = FinalCountText.get()) t->text = std::to_string(count);
}

// The join buttons are made clickable again last, inactive ones included, so a button switched off
// in the last round can be pressed in this one.
void gx_UIReferences::ResetRound() {
    Show(FinalUI, false);
    inTeam = false;
    if (gx_RoomMenu* menu = Menu()) menu->OnRoundReset();
    SetUpUI();
    if (GameObject* panel = JoinBusttons.get()) {
        std::vector<Button*> buttons;
        panel->GetComponentsInChildren(buttons, true);
        for (Button* button : buttons)
            button->interactable = true;
    }
}

void gx_UIReferences::ShowCrosshair(bool show) {
    Show(Crosshair, show);
}

// One fade runs at a time. Without the stop, a fade in and a fade out could both change the
// overlay's alpha in the same frame. Stopping a fade bound for the lobby also drops its scene
// load, which is that sequence's last step.
void gx_UIReferences::FinalFade(bool fadein, bool goToLobby, float delay) {
    StopSequence(fade_);
    fade_ = StartSequence(Fade(fadein, goToLobby, delay));
}

Sequence gx_UIReferences::Fade(bool fadein, bool goToLobby, float delay) {
    CanvasGroup* overlay = FinalFadeAlpha.get();
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    // Once the menu is marked finished, only a fade that leads to the lobby may run. Another one
    // just makes the overlay transparent and ends.
    if (!goToLobby && menu != nullptr && menu->isFinish) {
        if (overlay != nullptr) overlay->alpha = 0;
        co_return;
    }
    // Lifting the black: the overlay starts opaque, holds for `delay` seconds, then loses the
    // frame time from its alpha, so it clears in about one second. The darkening branch further
    // down does not use `delay`.
    if (!fadein) {
        if (overlay != nullptr) {
            overlay->alpha = 1;
            overlay->gameObject().SetActive(true);
        }
        co_await WaitForSeconds(delay);
        for (;;) {
            co_await WaitForEndOfFrame{};
            // Read again after each wait, because the overlay can be destroyed while the sequence
            // is suspended and the old pointer would then dangle.
            overlay = FinalFadeAlpha.get();
            if (overlay == nullptr) co_return;
            overlay->alpha -= Time::deltaTime();
            if (overlay->alpha <= 0) break;
        }
        overlay->gameObject().SetActive(false);
        co_return;
    }
    if (overlay != nullptr) {
        overlay->alpha = 0;
        overlay->gameObject().SetActive(true);
    }
    for (;;) {
        co_await WaitForEndOfFrame{};
        overlay = FinalFadeAlpha.get();
        // Leaves the loop instead of the sequence: with no overlay to darken, the lobby scene must
        // still load.
        if (overlay == nullptr) break;
        overlay->alpha += Time::deltaTime();
        if (overlay->alpha >= 1) break;
    }
    if (goToLobby)
        if (gx_GameData* data = gx_GameData::Instance()) SceneManager::LoadSceneAsync(data->MainMenuScene);
}

void gx_UIReferences::OnSpawnCount(int count) {
    Text* label = SpawnProtectionText.get();
    if (label == nullptr) return;
    label->text = Format("SPAWN PROTECTION DISABLE IN: <b>{0}</b>", count);
    label->gameObject().SetActive(count > 0);
}

void gx_UIReferences::AddLeftNotifier(const std::string& text) {
    // Kept before the panel is looked up, so the notice can be read even where there is nothing to
    // show it on.
    LastLeftNotice = text;
    GameObject* panel = LeftNotifierPanel.get();
    if (panel == nullptr || LeftNotifierTemplate.empty()) {
        Debug::Log("Notice: " + text);
        return;
    }
    GameObject* notice = Instantiate(LeftNotifierTemplate.name, Vector3(), Quaternion::identity);
    if (notice == nullptr) return;
    notice->transform().SetParent(&panel->transform(), false);
    if (Text* label = notice->GetComponentInChildren<Text>(true)) label->text = ToUpperInvariant(text);
    Destroy(notice, 7.0f);
}

void gx_UIReferences::SetPickUp(bool show, int id, Component* gun, bool equiped, std::function<void()> take) {
    // Gun and action are replaced together on each call, also when hiding. A hide that passes no
    // `take` therefore leaves the button with nothing to run.
    CacheGunPickUp = gun;
    pickUpAction_ = std::move(take);
    gx_PlayerUIBank* bank = PlayerUI();
    std::string text;
    if (show) {
        const gx_GameData* data = gx_GameData::Instance();
        // Without game data the id stands in for the name, so weapon 7 is prompted as "7" and has
        // no icon.
        const gx_GunInfo* info = data != nullptr ? &data->GetWeapon(id) : nullptr;
        const std::string name = info != nullptr ? info->Name : std::to_string(id);
        text = ToUpperInvariant(
            Format(equiped ? gx_GameTexts::PickUpWeaponEquipped : gx_GameTexts::PickUpWeapon, name));
        if (bank != nullptr) {
            if (Text* label = bank->PickUpText.get()) label->text = text;
            if (GameObject* icon = bank->PickUpIconUI.get()) {
                const bool hasIcon = info != nullptr && !info->GunIcon.empty();
                Transform& t = icon->transform();
                if (hasIcon && t.childCount() > 0)
                    if (Image* image = t.GetChild(0)->gameObject().GetComponent<Image>())
                        image->sprite = info->GunIcon;
                // Hidden when the weapon has no icon, since the image would still hold the sprite
                // of the weapon prompted before.
                icon->SetActive(hasIcon);
            }
        }
    }
    if (bank != nullptr) Show(bank->PickUpUI, show);
    // Logged only when the text changes, so repeating the same prompt stays quiet. Hiding empties
    // the stored text, and the same prompt is logged again the next time it shows.
    if (text != PickUpText && !text.empty()) Debug::Log("Prompt: " + text);
    PickUpText = text;
}

void gx_UIReferences::OnPickUpClicked() {
    // The gun may have gone since the prompt was shown; the click then does nothing.
    if (CacheGunPickUp.get() != nullptr && pickUpAction_) pickUpAction_();
}

void gx_UIReferences::SetAFKCount(float seconds) {
    Text* label = AFKText.get();
    if (label == nullptr) return;
    label->text = Format(gx_GameTexts::AFKWarning, FormatNumber(seconds, "F2"));
    label->gameObject().SetActive(true);
}

void gx_UIReferences::OnKillCam(bool active, const std::string& killer, int gunID) {
    if (active) {
        gx_GameData* data = gx_GameData::Instance();
        Debug::Log(Format("Kill cam: killed by {0} with {1}", killer,
                          data != nullptr ? data->GetWeapon(gunID).Name : std::string()));
        if (GameObject* panel = KillCamPanel.get())
            if (auto* view = panel->GetComponent<KillCamPanelView>()) view->Show(killer, gunID);
        // A second death during a countdown starts a new one. The old one has to stop, or both
        // would write to the same label.
        StopSequence(respawn_);
        respawn_ = StartSequence(RespawnCountdown());
    } else {
        StopSequence(respawn_);
    }
    Show(KillCamPanel, active);
}

Sequence gx_UIReferences::RespawnCountdown() {
    gx_GameData* data = gx_GameData::Instance();
    const float total = data != nullptr ? data->PlayerRespawnTime : 5.0f;
    int shown = -1;
    // `d` is the share of the respawn time that has passed. A time of zero or less skips the loop,
    // which also keeps the division below from dividing by zero.
    for (float d = 0; d < 1 && total > 0;) {
        d += Time::deltaTime() / total;
        // Whole seconds, rounded down: with 5 s in total and `d` at 0.5, 2.5 s remain and the
        // label says 2. The text is rewritten only when this number changes.
        const int left = static_cast<int>(std::floor(total * (1 - d)));
        if (Text* t = RespawnCountText.get(); t != nullptr && left != shown) {
            t->text = Format(gx_GameTexts::RespawnIn, left);
            shown = left;
        }
        co_await NextFrame{};
    }
}

}  // namespace kora
