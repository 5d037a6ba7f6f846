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

    // The in-match panel applies and stores each change at once; these are its halves that touch only the
    // engine and the store (the HUD keeps the controls, the in-room menu its copies).
    static void ApplyQuality(int level);
    static void ApplyAniso(int index);
    static void ApplyVolume(float volume);
    static void StoreSensitivity(float value);
    static void StoreAimSensitivity(float value);
    // Stores the slider's value truncated to whole degrees and returns it.
    static int StoreFov(float value);
    static void StoreBool(std::string_view key, bool value);
};

// The visual effect switches of the in-match panel. Each is stored where the player camera's shaker reads
// it (motion blur under its settings key, the others under GetUniqueKey of their switch name), so a choice
// survives the next match; every change is announced on the event bus's OnEffectChange, in the order
// chromatic aberration, anti-aliasing, bloom, ambient occlusion, motion blur.
struct EffectSwitches {
    bool ChrAberration = true;
    bool Antialiasing = true;
    bool Bloom = true;
    bool ssao = true;
    bool useMotionBlur = true;

    // The stored switches; absent ones are on, motion blur falls back to `defaultMotionBlur`.
    static EffectSwitches Load(bool defaultMotionBlur);

    void Send() const;
    // Each stores its switch, then announces them all.
    void SetMotionBlur(bool on);
    void SetChrAberration(bool on);
    void SetAntialiasing(bool on);
    void SetBloom(bool on);
    void SetAmbientOcclusion(bool on);
};

}  // namespace kora
