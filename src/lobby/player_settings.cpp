/*
 * Reads device settings from the preference store, checks them, and writes them back or applies
 * them to the engine. The lobby loads a whole PlayerSettings, edits its own copy and saves it in
 * one go, while the Apply and Store functions act on a single setting at once. Match start reads
 * the store again instead of taking values from the lobby. EffectSwitches keeps the visual effects
 * in memory beside their stored values and announces the full set after each change, so it should
 * be loaded before it is changed.
 */
#include "lobby/player_settings.h"

#include <algorithm>
#include <cmath>

#include "core/event_handler.h"
#include "core/properties_keys.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"

namespace kora {

namespace {

bool StoredBool(std::string_view key, bool fallback) {
    return PropertiesKeys::GetBoolPrefs(key, fallback);
}

// The effect switches live under the application's unique prefix; absent means on.
bool StoredSwitch(std::string_view name) {
    return PropertiesKeys::GetBoolPrefs(PropertiesKeys::GetUniqueKey(name), true);
}

void StoreSwitch(std::string_view name, bool on) {
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::GetUniqueKey(name), on);
}

}  // namespace

int PlayerSettings::StoredQuality(int fallback) {
    // The valid range comes from the engine's own list. With 6 levels, a stored 9 and a fallback
    // of 3 give 3; a fallback of 8 would be cut to 5. With an empty list the result is 0.
    const int levels = static_cast<int>(QualitySettings::names().size());
    const int stored = PlayerPrefs::GetInt(PropertiesKeys::Quality, fallback);
    if (stored >= 0 && stored < levels) return stored;
    Debug::LogWarning(
        Format("Stored quality level {0} is not one of the {1} levels; using {2}", stored, levels, fallback));
    return std::clamp(fallback, 0, std::max(0, levels - 1));
}

float PlayerSettings::StoredFloat(std::string_view key, float fallback, float min, float max) {
    const float stored = PlayerPrefs::GetFloat(key, fallback);
    // This check has to precede the clamp: NaN compares false with both bounds, so std::clamp
    // would return it unchanged.
    if (!std::isfinite(stored)) {
        Debug::LogWarning(Format("Stored setting {0} is not a number; using {1}", key, fallback));
        return std::clamp(fallback, min, max);
    }
    return std::clamp(stored, min, max);
}

// Builds the whole set from the store without touching the engine; applying it is left to the
// caller.
PlayerSettings PlayerSettings::Load(const DefaultSettingsData& d, float maxBackgroundVolume) {
    constexpr float kMax = 1e6f;  // finite but unbounded: the lobby's controls clamp further
    PlayerSettings s;
    s.quality = StoredQuality(d.DefaultQualityLevel);
    // Not range-checked, because AnisoMode accepts any index and treats everything but 0 and 1 as
    // forced on.
    s.aniso = PlayerPrefs::GetInt(PropertiesKeys::Aniso, d.DefaultAnisoTropic);
    s.volume = StoredFloat(PropertiesKeys::Volume, d.DefaultVolume, 0.0f, 1.0f);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a ceiling of -1 gives the range 0 to 0.
    s.backgroundVolume = StoredFloat(PropertiesKeys::BackgroundVolume, maxBackgroundVolume, 0.0f,
                                     std::max(0.0f, maxBackgroundVolume));
    s.sensitivity = StoredFloat(PropertiesKeys::Sensitivity, d.DefaultSensitivity, 0.0f, kMax);
    s.aimSensitivity = StoredFloat(PropertiesKeys::SensitivityAim, d.DefaultSensitivityAim, 0.0f, kMax);
    // The same 1 to 179 degree limits as FovFromSlider, so stored and newly chosen values obey one
    // rule.
    s.weaponFov = std::clamp(PlayerPrefs::GetInt(PropertiesKeys::WeaponFov, d.DefaultWeaponFoV), 1, 179);
    s.frameRate = StoredBool(PropertiesKeys::FrameRate, d.DefaultShowFrameRate);
    s.imv = StoredBool(PropertiesKeys::InvertMouseVertical, false);
    s.imh = StoredBool(PropertiesKeys::InvertMouseHorizontal, false);
    s.muteVoice = StoredBool(PropertiesKeys::MuteVoiceChat, false);
    s.pushToTalk = StoredBool(PropertiesKeys::PushToTalk, false);
    s.motionBlur = StoredBool(PropertiesKeys::MotionBlur, d.DefaultMotionBlur);
    return s;
}

AnisotropicFiltering PlayerSettings::AnisoMode(int index) {
    if (index == 0) return AnisotropicFiltering::Disable;
    if (index == 1) return AnisotropicFiltering::Enable;
    return AnisotropicFiltering::ForceEnable;
}

int PlayerSettings::FovFromSlider(float value) {
    // Converting NaN or infinity to int is undefined, so such a value becomes 60, the default of
    // weaponFov.
    if (!std::isfinite(value)) return 60;
    // Clamped before the cast so the result fits: 75.9 gives 75, 0.2 gives 1 and 200 gives 179.
    return static_cast<int>(std::floor(std::clamp(value, 1.0f, 179.0f)));
}

// Reads the store afresh, so a quality or filtering choice tried in the lobby but never saved is
// replaced here by the stored one. The fallbacks are fixed numbers, not the catalogue's defaults.
void PlayerSettings::ApplyMatchStart() {
    QualitySettings::SetQualityLevel(StoredQuality(3), true);
    AudioListener::SetVolume(StoredFloat(PropertiesKeys::Volume, 1.0f, 0.0f, 1.0f));
    QualitySettings::SetAnisotropicFiltering(AnisoMode(PlayerPrefs::GetInt(PropertiesKeys::Aniso, 2)));
}

// Leaves motionBlur out: EffectSwitches::SetMotionBlur stores it, and the lobby saves from a fresh
// object that still holds the default, so writing it here would overwrite the player's choice.
void PlayerSettings::Save() const {
    PlayerPrefs::SetInt(PropertiesKeys::Quality, quality);
    PlayerPrefs::SetInt(PropertiesKeys::Aniso, aniso);
    PlayerPrefs::SetFloat(PropertiesKeys::Volume, volume);
    PlayerPrefs::SetFloat(PropertiesKeys::BackgroundVolume, backgroundVolume);
    PlayerPrefs::SetFloat(PropertiesKeys::Sensitivity, sensitivity);
    PlayerPrefs::SetFloat(PropertiesKeys::SensitivityAim, aimSensitivity);
    PlayerPrefs::SetInt(PropertiesKeys::WeaponFov, weaponFov);
    PlayerPrefs::SetInt(PropertiesKeys::Quality, quality);
    PlayerPrefs::SetInt(PropertiesKeys::Aniso, aniso);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::MuteVoiceChat, muteVoice);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::PushToTalk, pushToTalk);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::FrameRate, frameRate);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::InvertMouseHorizontal, imh);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::InvertMouseVertical, imv);
}

void PlayerSettings::ApplyQuality(int level) {
    QualitySettings::SetQualityLevel(level, true);
    // Stores the level the engine reports after the change, not the requested one.
    PlayerPrefs::SetInt(PropertiesKeys::Quality, QualitySettings::GetQualityLevel());
}

void PlayerSettings::ApplyAniso(int index) {
    QualitySettings::SetAnisotropicFiltering(AnisoMode(index));
    PlayerPrefs::SetInt(PropertiesKeys::Aniso, index);
}

void PlayerSettings::ApplyVolume(float volume) {
    // A non-finite volume changes neither the listener nor the store, so the two stay in step.
    if (!std::isfinite(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    AudioListener::SetVolume(volume);
    PlayerPrefs::SetFloat(PropertiesKeys::Volume, volume);
}

// Ignores a non-finite value and keeps the stored one, but sets no range; Load limits it when it
// is read.
void PlayerSettings::StoreSensitivity(float value) {
    if (std::isfinite(value)) PlayerPrefs::SetFloat(PropertiesKeys::Sensitivity, value);
}

void PlayerSettings::StoreAimSensitivity(float value) {
    if (std::isfinite(value)) PlayerPrefs::SetFloat(PropertiesKeys::SensitivityAim, value);
}

// Unlike the sensitivities, a non-finite value is not skipped: FovFromSlider turns it into 60,
// which is stored and returned.
int PlayerSettings::StoreFov(float value) {
    const int fov = FovFromSlider(value);
    PlayerPrefs::SetInt(PropertiesKeys::WeaponFov, fov);
    return fov;
}

void PlayerSettings::StoreBool(std::string_view key, bool value) {
    PropertiesKeys::SetBoolPrefs(key, value);
}

void EffectSwitches::Send() const {
    // Five bools in a row: a swapped pair would still compile and switch the wrong effect.
    // PostProcessingDetector::OnEffectChange takes them in this order.
    gx_EventHandler::SetEffectChange(ChrAberration, Antialiasing, Bloom, ssao, useMotionBlur);
}

// Only reads. Nothing is announced until Send or one of the setters is called.
EffectSwitches EffectSwitches::Load(bool defaultMotionBlur) {
    EffectSwitches e;
    e.ChrAberration = StoredSwitch(PropertiesKeys::ChromaticAberrationSwitch);
    e.Antialiasing = StoredSwitch(PropertiesKeys::AntialiasingSwitch);
    e.Bloom = StoredSwitch(PropertiesKeys::BloomSwitch);
    e.ssao = StoredSwitch(PropertiesKeys::AmbientOcclusionSwitch);
    e.useMotionBlur = StoredBool(PropertiesKeys::MotionBlur, defaultMotionBlur);
    return e;
}

void EffectSwitches::SetMotionBlur(bool on) {
    // Uses the plain settings key, the one PlayerSettings::Load reads, and not the unique prefix
    // of the other switches.
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::MotionBlur, on);
    // The member must change before Send, which announces the members and not the store. The
    // setters below follow the same order.
    useMotionBlur = on;
    Send();
}

void EffectSwitches::SetChrAberration(bool on) {
    StoreSwitch(PropertiesKeys::ChromaticAberrationSwitch, on);
    ChrAberration = on;
    Send();
}

void EffectSwitches::SetAntialiasing(bool on) {
    StoreSwitch(PropertiesKeys::AntialiasingSwitch, on);
    Antialiasing = on;
    Send();
}

void EffectSwitches::SetBloom(bool on) {
    StoreSwitch(PropertiesKeys::BloomSwitch, on);
    Bloom = on;
    Send();
}

// Sends the other four switches too, so on an object that was never loaded their defaults would be
// announced over the player's stored choices.
void EffectSwitches::SetAmbientOcclusion(bool on) {
    StoreSwitch(PropertiesKeys::AmbientOcclusionSwitch, on);
    ssao = on;
    Send();
}

}  // namespace kora
