// The settings window of gx_Lobby: a working copy of the stored settings, written only by Save.
#include <algorithm>
#include <cmath>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "lobby/lobby.h"
#include "platform/media/audio_source.h"
#include "platform/media/quality_settings.h"

namespace kora {

namespace {

// A stored value shown on a slider stays within the slider's range, so the copy and the control agree.
float ClampTo(const Ref<Slider>& slider, float v) {
    // With no slider the value passes through unchanged. The two bounds are sorted because
    // std::clamp is undefined when the low bound exceeds the high one: a slider running from 10 to
    // 1 still limits 12 to 10.
    if (const Slider* s = slider.get())
        return std::clamp(v, std::min(s->minValue, s->maxValue), std::max(s->minValue, s->maxValue));
    return v;
}

std::string Upper(std::string s) {
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for a non-ASCII byte.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

// Fills the working copy from the store and applies only the two volumes. Quality and filtering
// reach the engine in SetUpUI, which reads the fields set here and so has to run afterwards.
void gx_Lobby::LoadSettings() {
    gx_GameData* data = gx_GameData::Instance();
    // Without game data the first-run values are those of a default-built DefaultSettingsData.
    const DefaultSettingsData defaults = data != nullptr ? data->DefaultSettings : DefaultSettingsData{};
    const PlayerSettings s = PlayerSettings::Load(defaults, MaxBackgroundVolume);
    m_currentQuality = s.quality;
    m_stropic = s.aniso;
    m_volume = ClampTo(VolumeSlider, s.volume);
    // Needs no ClampTo: Load has already limited it to MaxBackgroundVolume, the maximum SetUpUI
    // gives its slider.
    BackgroundVolume = s.backgroundVolume;
    m_sensitive = ClampTo(SensitivitySlider, s.sensitivity);
    AimSensitivity = ClampTo(AimSensitivitySlider, s.aimSensitivity);
    // The slider works in floats, so the cast drops any fraction a bound brings in: a stored 95
    // against a maximum of 90.5 becomes 90.
    m_WeaponFov = static_cast<int>(ClampTo(WeaponFOVSlider, static_cast<float>(s.weaponFov)));
    FrameRate = s.frameRate;
    imv = s.imv;
    imh = s.imh;
    MuteVoice = s.muteVoice;
    PushToTalk = s.pushToTalk;
    if (AudioSource* music = BackSource.get()) music->volume = BackgroundVolume;
    AudioListener::SetVolume(m_volume);
}

// Copies the working fields into whichever controls are assigned. Values are set without
// notifying, so filling the window does not count as the player changing a setting.
void gx_Lobby::SetUpUI() {
    if (Slider* s = SensitivitySlider.get()) s->SetValueWithoutNotify(m_sensitive);
    if (Slider* s = AimSensitivitySlider.get()) s->SetValueWithoutNotify(AimSensitivity);
    if (Slider* s = BackgroundVolumeSlider.get()) {
        // The maximum goes first, so the value is set against the range it was limited to.
        s->SetMaxValue(MaxBackgroundVolume);
        s->SetValueWithoutNotify(BackgroundVolume);
    }
    if (Slider* s = VolumeSlider.get()) s->SetValueWithoutNotify(m_volume);
    if (Dropdown* d = QualityDropdown.get()) {
        // Rebuilt, not appended to: a reset must not list the levels twice.
        d->ClearOptions();
        std::vector<std::string> names;
        for (const std::string& n : QualitySettings::names())
            names.push_back(Upper(n));
        d->AddOptions(names);
        d->SetValueWithoutNotify(m_currentQuality);
    }
    if (Dropdown* d = AnisoDropdown.get()) {
        // These texts are fixed, so they are added once and a later call only moves the selection.
        if (d->options.empty()) {
            std::vector<std::string> names(gx_GameTexts::AntiStropicOptions.begin(),
                                           gx_GameTexts::AntiStropicOptions.end());
            d->AddOptions(names);
        }
        d->SetValueWithoutNotify(m_stropic);
    }
    if (Slider* s = WeaponFOVSlider.get()) s->SetValueWithoutNotify(static_cast<float>(m_WeaponFov));
    if (Toggle* t = InvertMouseXToogle.get()) t->SetIsOnWithoutNotify(imh);
    if (Toggle* t = InvertMouseYToogle.get()) t->SetIsOnWithoutNotify(imv);
    if (Toggle* t = PushToTalkToogle.get()) t->SetIsOnWithoutNotify(PushToTalk);
    if (Toggle* t = MuteVoiceToggle.get()) t->SetIsOnWithoutNotify(MuteVoice);
    if (Toggle* t = FrameRateToggle.get()) t->SetIsOnWithoutNotify(FrameRate);
    // Applied even when the dropdowns are missing. After a reset this also undoes a quality or
    // filtering choice that was tried out but not saved.
    QualitySettings::SetQualityLevel(m_currentQuality, true);
    QualitySettings::SetAnisotropicFiltering(PlayerSettings::AnisoMode(m_stropic));
}

void gx_Lobby::OnChangeQuality(int id) {
    QualitySettings::SetQualityLevel(id, true);
    // Read back from the engine, so the copy holds the level in force rather than the requested
    // id.
    m_currentQuality = QualitySettings::GetQualityLevel();
}

void gx_Lobby::OnChangeAniso(int id) {
    QualitySettings::SetAnisotropicFiltering(PlayerSettings::AnisoMode(id));
    m_stropic = id;
}

void gx_Lobby::ChangeVolume(float v) {
    // Heard from the next lobby load or match start on.
    if (std::isfinite(v)) m_volume = std::clamp(v, 0.0f, 1.0f);
}

void gx_Lobby::OnBackgroundVolume(float v) {
    // std::clamp lets NaN through, so a non-finite value is dropped before it can reach the copy
    // or the music.
    if (!std::isfinite(v)) return;
    BackgroundVolume = std::clamp(v, 0.0f, MaxBackgroundVolume);
    if (AudioSource* music = BackSource.get()) music->volume = BackgroundVolume;
}

// Takes the slider's value without a range check of its own; only a non-finite one is ignored,
// leaving the previous value.
void gx_Lobby::ChangeSensitivity(float s) {
    if (std::isfinite(s)) m_sensitive = s;
}

void gx_Lobby::ChangeAimSensitivity(float s) {
    if (std::isfinite(s)) AimSensitivity = s;
}

void gx_Lobby::ChangeWeaponFov(float s) {
    m_WeaponFov = PlayerSettings::FovFromSlider(s);
}

// This switch and the ones below change only the working copy; nothing is stored until Save.
void gx_Lobby::OnChangeFrameRate(bool b) {
    FrameRate = b;
}

void gx_Lobby::OnChangeIMV(bool b) {
    imv = b;
}

void gx_Lobby::OnChangeIMH(bool b) {
    imh = b;
}

void gx_Lobby::OnChangeMuteVoice(bool b) {
    MuteVoice = b;
}

void gx_Lobby::OnChangePushToTalk(bool b) {
    PushToTalk = b;
}

// Gathers the working copy into a fresh PlayerSettings and stores it. A setting added to the
// window needs a line here as well as in LoadSettings, or the player's choice is lost at the next
// load.
void gx_Lobby::Save() {
    PlayerSettings s;
    s.quality = m_currentQuality;
    s.aniso = m_stropic;
    s.volume = m_volume;
    s.backgroundVolume = BackgroundVolume;
    s.sensitivity = m_sensitive;
    s.aimSensitivity = AimSensitivity;
    s.weaponFov = m_WeaponFov;
    s.frameRate = FrameRate;
    s.imv = imv;
    s.imh = imh;
    s.muteVoice = MuteVoice;
    s.pushToTalk = PushToTalk;
    s.Save();
}

// Returns to the last saved values, not to the first-run defaults, which only stand in for absent
// or unusable entries. Loading comes first because SetUpUI shows and applies what it finds in the
// fields.
void gx_Lobby::ResetSettings() {
    LoadSettings();
    SetUpUI();
}

}  // namespace kora
