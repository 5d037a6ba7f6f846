#pragma once
// The small nested records of the catalogue.

#include <optional>
#include <string>

#include "core/match_types.h"
#include "platform/engine/math.h"

namespace kora {

struct ScoreRewards {
    int ScorePerKill = 50;
    int ScorePerHeadShot = 25;  // bonus on top of the kill score
    int ScoreForWinMatch = 100;
    int ScorePerTimePlayed = 3;  // per second played
};

struct DefaultSettingsData {
    float DefaultSensitivity = 5.0f;
    float DefaultSensitivityAim = 2.0f;
    int DefaultQualityLevel = 3;
    int DefaultAnisoTropic = 2;
    float DefaultVolume = 1.0f;
    int DefaultWeaponFoV = 60;
    bool DefaultShowFrameRate = false;
    bool DefaultMotionBlur = true;
};

struct SceneInfo {
    std::string ShowName;
    std::string m_Scene;  // authoring reference; not used at run time
    std::string RealSceneName;
    std::string Preview;  // sprite name
};

struct GameModesEnabled {
    std::string ModeName;
    GameMode m_GameMode = GameMode::TDM;
    bool isEnabled = true;
};

// One staff member: a reserved nickname with a role.
struct GameTeamInfo {
    using Role = kora::Role;
    std::string UserName;
    Role m_Role = Role::Moderator;
    std::string Password;  // salted digest (PasswordDigest), never the clear text
    Color m_Color = Color::white;
};

}  // namespace kora
