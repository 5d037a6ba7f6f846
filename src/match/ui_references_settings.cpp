// The HUD's settings panel: it shows the stored settings whenever the HUD sets itself up, and each change
// applies and is stored at once. The in-room menu keeps the copies the look and the gun read.
#include <algorithm>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/properties_keys.h"
#include "match/room_menu.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"
#include "platform/media/quality_settings.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_UI_METHOD(gx_UIReferences, OnChangeQuality);
KORA_UI_METHOD(gx_UIReferences, OnChangeAniso);
KORA_UI_METHOD(gx_UIReferences, OnVolumeChannge);
KORA_UI_METHOD(gx_UIReferences, OnSensitivityChannge);
KORA_UI_METHOD(gx_UIReferences, OnAimSensitivityChannge);
KORA_UI_METHOD(gx_UIReferences, OnGunFovChannge);
KORA_UI_METHOD(gx_UIReferences, SetFrameActive);
KORA_UI_METHOD(gx_UIReferences, SetMotionBlur);
KORA_UI_METHOD(gx_UIReferences, SetMuteVoiceChat);
KORA_UI_METHOD(gx_UIReferences, SetPushToTalk);
KORA_UI_METHOD(gx_UIReferences, OnCrhAb);
KORA_UI_METHOD(gx_UIReferences, SSAO);
KORA_UI_METHOD(gx_UIReferences, OnAntialiasing);
KORA_UI_METHOD(gx_UIReferences, OnBloom);
KORA_UI_METHOD(gx_UIReferences, SendEffects);

namespace {

// A stored value shown on a slider stays within the slider's range, so the copy and the control agree.
float ShowOn(const Ref<Slider>& slider, float v) {
    Slider* s = slider.get();
    // With no slider there is no range to keep to, so the stored value goes to the menu as it is.
    if (s == nullptr) return v;
    // std::clamp needs its lower bound first, so the ends are ordered here in case a slider runs
    // from high to low. A stored 12 on a slider from 1 to 10 becomes 10.
    v = std::clamp(v, std::min(s->minValue, s->maxValue), std::max(s->minValue, s->maxValue));
    // Set without notifying, otherwise showing a stored value would call the change handler and
    // store it again.
    s->SetValueWithoutNotify(v);
    return v;
}

void ShowOn(const Ref<Toggle>& toggle, bool on) {
    if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(on);
}

}  // namespace

// Fills the controls from the stored settings and hands the menu its copies. Every control and the
// menu may be missing, and the rest is still loaded. It can run again at any time, as it replaces
// values and does not add to them.
void gx_UIReferences::LoadSettings() {
    const gx_GameData* data = gx_GameData::Instance();
    const DefaultSettingsData defaults = data != nullptr ? data->DefaultSettings : DefaultSettingsData{};
    const PlayerSettings s = PlayerSettings::Load(defaults, 1.0f);
    gx_RoomMenu* menu = Menu();
    if (menu != nullptr) {
        // Given to the menu first; the two toggles are set from the menu's own values further
        // down, so they show what the look really uses.
        menu->SetIMV(s.imv);
        menu->SetIMH(s.imh);
    }
    ShowOn(MuteVoiceToggle, s.muteVoice);
    ShowOn(PushToTalkToggle, s.pushToTalk);
    ShowOn(MotionBlurToogle, s.motionBlur);
    Effects = EffectSwitches::Load(defaults.DefaultMotionBlur);
    if (Dropdown* d = QualityDropdown.get()) {
        // Rebuilt, not appended to: every round reset loads again.
        d->ClearOptions();
        std::vector<std::string> names;
        for (const std::string& n : QualitySettings::names())
            names.push_back(ToUpperInvariant(n));
        d->AddOptions(names);
        // Chosen after the options are in, since an index has nothing to point at in an empty
        // list.
        d->SetValueWithoutNotify(s.quality);
    }
    if (Dropdown* d = AnisoDropdown.get()) {
        d->ClearOptions();
        d->AddOptions(std::vector<std::string>(gx_GameTexts::AntiStropicOptions.begin(),
                                               gx_GameTexts::AntiStropicOptions.end()));
        d->SetValueWithoutNotify(s.aniso);
    }
    ShowOn(VolumeSlider, s.volume);
    // The value kept is the one the slider shows, not the stored one. If 12 was stored and the
    // slider ends at 10, the menu gets 10, and moving the slider later causes no jump.
    const float sensitivity = ShowOn(SensitivitySlider, s.sensitivity);
    const float aim = ShowOn(SensitivityAimSlider, s.aimSensitivity);
    const int fov = static_cast<int>(ShowOn(FovSlider, static_cast<float>(s.weaponFov)));
    if (GameObject* counter = FrameRateUI.get()) counter->SetActive(s.frameRate);
    // The menu can be missing at this point. The change handlers look it up again, so a later
    // change still reaches it.
    if (menu != nullptr) {
        menu->WeaponCameraFog = fov;
        menu->m_sensitive = sensitivity;
        menu->SensitivityAim = aim;
        ShowOn(IMVToggle, menu->imv);
        ShowOn(IMHToggle, menu->imh);
    }
    ShowOn(FrameRateToggle, s.frameRate);
}

void gx_UIReferences::OnChangeQuality(int id) {
    PlayerSettings::ApplyQuality(id);
}

void gx_UIReferences::OnChangeAniso(int id) {
    PlayerSettings::ApplyAniso(id);
}

void gx_UIReferences::OnVolumeChannge(float v) {
    PlayerSettings::ApplyVolume(v);
}

// The menu's copy makes the change felt at once, and the store keeps it for the next load. Without
// a menu the value is still stored.
void gx_UIReferences::OnSensitivityChannge(float v) {
    if (gx_RoomMenu* menu = Menu()) menu->m_sensitive = v;
    PlayerSettings::StoreSensitivity(v);
}

void gx_UIReferences::OnAimSensitivityChannge(float v) {
    if (gx_RoomMenu* menu = Menu()) menu->SensitivityAim = v;
    PlayerSettings::StoreAimSensitivity(v);
}

void gx_UIReferences::OnGunFovChannge(float v) {
    // Stored first, because StoreFov returns the whole number to use; the menu then gets that
    // number and not the slider's fraction.
    const int fov = PlayerSettings::StoreFov(v);
    if (gx_RoomMenu* menu = Menu()) menu->WeaponCameraFog = fov;
}

void gx_UIReferences::SetFrameActive(bool act) {
    // The choice is stored even when there is no counter to show or hide, and LoadSettings applies
    // it the next time.
    PlayerSettings::StoreBool(PropertiesKeys::FrameRate, act);
    if (GameObject* counter = FrameRateUI.get()) counter->SetActive(act);
}

void gx_UIReferences::SetMotionBlur(bool v) {
    Effects.SetMotionBlur(v);
}

void gx_UIReferences::SetMuteVoiceChat(bool b) {
    // The local voice component is not here yet; the choice is kept for it.
    ShowOn(MuteVoiceToggle, b);
    PlayerSettings::StoreBool(PropertiesKeys::MuteVoiceChat, b);
}

void gx_UIReferences::SetPushToTalk(bool b) {
    // Setting the toggle keeps it right when the call comes from somewhere else. As no
    // notification is sent, a call from the toggle itself does not come back here.
    ShowOn(PushToTalkToggle, b);
    PlayerSettings::StoreBool(PropertiesKeys::PushToTalk, b);
}

// This and the other effect handlers change the one set that LoadSettings filled, so they belong
// after a load, which replaces the whole set.
void gx_UIReferences::OnCrhAb(bool ab) {
    Effects.SetChrAberration(ab);
}

void gx_UIReferences::SSAO(bool ab) {
    Effects.SetAmbientOcclusion(ab);
}

void gx_UIReferences::OnAntialiasing(bool ab) {
    Effects.SetAntialiasing(ab);
}

void gx_UIReferences::OnBloom(bool ab) {
    Effects.SetBloom(ab);
}

void gx_UIReferences::SendEffects() {
    Effects.Send();
}

}  // namespace kora
