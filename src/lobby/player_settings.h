#pragma once
// The player's device settings as stored, read with the catalogue's first-run defaults. Stored values are
// outside input (an older build, a hand-edited store): a quality level the engine does not have falls back
// to the default, and a non-finite or out-of-range number falls back or is clamped, so no setting can
// break a control or the engine.

#include "core/game_data_records.h"
#include "platform/media/quality_settings.h"

namespace kora {

struct PlayerSettings {
    int quality = 3;
    int aniso = 2;
    float volume = 1.0f;
    float backgroundVolume = 0.3f;
    float sensitivity = 5.0f;
    float aimSensitivity = 2.0f;
    int weaponFov = 60;
    bool frameRate = false;
    bool imv = false;
    bool imh = false;
    bool muteVoice = false;
    bool pushToTalk = false;
    bool motionBlur = true;

    // Every setting from the store, checked; `maxBackgroundVolume` is the music ceiling and default.
    static PlayerSettings Load(const DefaultSettingsData& defaults, float maxBackgroundVolume);

    // The stored quality level, or `fallback` when absent or not one of the engine's levels.
    static int StoredQuality(int fallback);
    static float StoredFloat(std::string_view key, float fallback, float min, float max);
    // 0 off, 1 on, any other value forced on.
    static AnisotropicFiltering AnisoMode(int index);
    // A field-of-view slider's value as stored: rounded down to whole degrees.
    static int FovFromSlider(float value);
    // What the match scene applies when it starts: stored quality (3), volume (1.0) and filtering (2).
    static void ApplyMatchStart();

    // The lobby's Save: the keys in their fixed order.
    void Save() const;
};

}  // namespace kora
