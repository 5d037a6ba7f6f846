#include "match/ui_references.h"

#include <cctype>
#include <cmath>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "match/kill_cam_panel_view.h"
#include "match/match_instance.h"
#include "match/room_menu.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"

namespace kora {

KORA_COMPONENT(gx_UIReferences) {
    d.Field("TimeText", &gx_UIReferences::TimeText);
    d.Field("Team1ScoreText", &gx_UIReferences::Team1ScoreText);
    d.Field("Team2ScoreText", &gx_UIReferences::Team2ScoreText);
    d.Field("FFAScoreText", &gx_UIReferences::FFAScoreText);
    d.Field("WaitingPlayersText", &gx_UIReferences::WaitingPlayersText);
    d.Field("FinalUI", &gx_UIReferences::FinalUI);
    d.Field("FinalUIText", &gx_UIReferences::FinalUIText);
    d.Field("FinalWinnerText", &gx_UIReferences::FinalWinnerText);
    d.Field("FinalCountText", &gx_UIReferences::FinalCountText);
    d.Field("Crosshair", &gx_UIReferences::Crosshair);
    d.Field("FinalFadeAlpha", &gx_UIReferences::FinalFadeAlpha);
    d.Field("SpawnProtectionText", &gx_UIReferences::SpawnProtectionText);
    d.Field("KillCamPanel", &gx_UIReferences::KillCamPanel);
    d.Field("RespawnCountText", &gx_UIReferences::RespawnCountText);
    d.Field("JumpLadder", &gx_UIReferences::JumpLadder);
}

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.get()) go->SetActive(show);
}

}  // namespace

gx_UIReferences* gx_UIReferences::Instance() {
    return FindMatchInstance<gx_UIReferences>();
}

void gx_UIReferences::SetWaitingPlayersText(const std::string& text, bool show) {
    Text* label = WaitingPlayersText.get();
    if (label == nullptr) return;
    label->text = text;
    if (Transform* parent = label->transform().parent()) parent->gameObject().SetActive(show);
}

void gx_UIReferences::SetFinalText(RoundStyle style, const std::string& winner) {
    Show(FinalUI, true);
    if (Text* t = FinalUIText.get())
        t->text = std::string(style == RoundStyle::OneMacht ? gx_GameTexts::FinalOneMatch
                                                            : gx_GameTexts::FinalRounds);
    if (Text* t = FinalWinnerText.get())
        t->text = Upper(Format("{0} {1}", winner, gx_GameTexts::FinalWinner));
}

void gx_UIReferences::SetCountDown(int count) {
    if (Text* t = FinalCountText.get()) t->text = std::to_string(count);
}

void gx_UIReferences::ResetRound() {
    Show(FinalUI, false);
    inTeam = false;
}

void gx_UIReferences::ShowCrosshair(bool show) {
    Show(Crosshair, show);
}

void gx_UIReferences::FinalFade(bool fadein, bool goToLobby, float delay) {
    StopSequence(fade_);
    fade_ = StartSequence(Fade(fadein, goToLobby, delay));
}

Sequence gx_UIReferences::Fade(bool fadein, bool goToLobby, float delay) {
    CanvasGroup* overlay = FinalFadeAlpha.get();
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    if (!goToLobby && menu != nullptr && menu->isFinish) {
        if (overlay != nullptr) overlay->alpha = 0;
        co_return;
    }
    if (!fadein) {
        if (overlay != nullptr) {
            overlay->alpha = 1;
            overlay->gameObject().SetActive(true);
        }
        co_await WaitForSeconds(delay);
        for (;;) {
            co_await WaitForEndOfFrame{};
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
    LastLeftNotice = text;
    Debug::Log("Notice: " + text);
}

void gx_UIReferences::SetPickUp(bool show, int id, Component* gun, bool equiped, std::function<void()> take) {
    CacheGunPickUp = gun;
    pickUpAction_ = std::move(take);
    std::string text;
    if (show) {
        const gx_GameData* data = gx_GameData::Instance();
        const std::string name = data != nullptr ? data->GetWeapon(id).Name : std::to_string(id);
        text = Format(equiped ? gx_GameTexts::PickUpWeaponEquipped : gx_GameTexts::PickUpWeapon, name);
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (text != PickUpText && !text.empty()) Debug::Log("Prompt: " + text);
    PickUpText = text;
}

void gx_UIReferences::OnPickUpClicked() {
    if (CacheGunPickUp.get() != nullptr && pickUpAction_) pickUpAction_();
}

void gx_UIReferences::OnKillCam(bool active, const std::string& killer, int gunID) {
    if (active) {
        gx_GameData* data = gx_GameData::Instance();
        Debug::Log(Format("Kill cam: killed by {0} with {1}", killer,
                          data != nullptr ? data->GetWeapon(gunID).Name : std::string()));
        if (GameObject* panel = KillCamPanel.get())
            if (auto* view = panel->GetComponent<KillCamPanelView>()) view->Show(killer, gunID);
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
    for (float d = 0; d < 1 && total > 0;) {
        d += Time::deltaTime() / total;
        const int left = static_cast<int>(std::floor(total * (1 - d)));
        if (Text* t = RespawnCountText.get(); t != nullptr && left != shown) {
            t->text = Format(gx_GameTexts::RespawnIn, left);
            shown = left;
        }
        co_await NextFrame{};
    }
}

}  // namespace kora
