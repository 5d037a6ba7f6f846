/*
 * Registers the fields of the catalogue's nested records, pairing each member with a string name,
 * so that gx_GameData can hold these records as fields of its own. A member added to a record
 * needs a line here too.
 */
#include "core/game_data_records.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_STRUCT(ScoreRewards) {
    d.Field("ScorePerKill", &ScoreRewards::ScorePerKill);
    // Added to ScorePerKill, not used in its place: with the defaults a head shot kill gives 50 +
    // 25 = 75.
    d.Field("ScorePerHeadShot", &ScoreRewards::ScorePerHeadShot);
    d.Field("ScoreForWinMatch", &ScoreRewards::ScoreForWinMatch);
    // Counts per second, so small changes weigh heavily: at the default 3, a 600 second match
    // gives 1800.
    d.Field("ScorePerTimePlayed", &ScoreRewards::ScorePerTimePlayed);
}

KORA_STRUCT(DefaultSettingsData) {
    d.Field("DefaultSensitivity", &DefaultSettingsData::DefaultSensitivity);
    d.Field("DefaultSensitivityAim", &DefaultSettingsData::DefaultSensitivityAim);
    d.Field("DefaultQualityLevel", &DefaultSettingsData::DefaultQualityLevel);
    d.Field("DefaultAnisoTropic", &DefaultSettingsData::DefaultAnisoTropic);
    d.Field("DefaultVolume", &DefaultSettingsData::DefaultVolume);
    d.Field("DefaultWeaponFoV", &DefaultSettingsData::DefaultWeaponFoV);
    d.Field("DefaultShowFrameRate", &DefaultSettingsData::DefaultShowFrameRate);
    d.Field("DefaultMotionBlur", &DefaultSettingsData::DefaultMotionBlur);
}

KORA_STRUCT(SceneInfo) {
    d.Field("ShowName", &SceneInfo::ShowName);
    d.Field("m_Scene", &SceneInfo::m_Scene);
    d.Field("RealSceneName", &SceneInfo::RealSceneName);
    d.Field("Preview", &SceneInfo::Preview);
}

KORA_STRUCT(GameModesEnabled) {
    d.Field("ModeName", &GameModesEnabled::ModeName);
    d.Field("m_GameMode", &GameModesEnabled::m_GameMode);
    d.Field("isEnabled", &GameModesEnabled::isEnabled);
}

// Password is registered like the other fields, so content must hold the digest that
// PasswordDigest::Matches expects.
KORA_STRUCT(GameTeamInfo) {
    d.Field("UserName", &GameTeamInfo::UserName);
    d.Field("m_Role", &GameTeamInfo::m_Role);
    d.Field("Password", &GameTeamInfo::Password);
    d.Field("m_Color", &GameTeamInfo::m_Color);
}

}  // namespace kora
