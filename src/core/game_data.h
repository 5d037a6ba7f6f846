#pragma once
// The designer's catalogue: weapons, maps, modes, teams, templates, rewards, default settings, switches and
// the staff list. Read-only content except for the runtime fields at the end; each runtime (client) holds its
// own copy, so those fields are per client.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_data_records.h"
#include "core/gun_info.h"
#include "core/virtual_coin.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/math.h"
#include "platform/engine/sequence.h"

namespace kora {

struct gx_GameData {
    bool UseLobbyChat = true;
    bool UseVoiceChat = true;
    bool BulletTracer = false;
    bool DropGunOnDeath = true;
    bool SelfGrenadeDamage = true;
    bool CanFireWhileRunning = true;
    bool HealthRegeneration = true;
    bool ShowTeamMateHealthBar = true;
    bool CanChangeTeam = false;
    bool KillCamFollowEnemys = true;
    bool ShowBlood = true;
    bool DetectAFK = false;
    bool MasterCanKickPlayers = true;
    bool ArriveKitsCauseDamage = true;
    bool CalculateNetworkFootSteps = false;
    bool Lock60FPS = true;
    bool ShowNetworkStats = false;
    bool RememberPlayerName = true;
    bool ShowWeaponLoadout = true;
    bool AutoWeaponFire = false;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    ScoreRewards ScoreReward;
    VirtualCoin VirtualCoins;
    std::string GameVersion = "1.0";
    float AFKTimeLimit = 60;
    float PlayerRespawnTime = 5;
    int MaxChangeTeamTimes = 3;
    std::string MainMenuScene = "MainMenu";
    std::string OnDisconnectScene = "MainMenu";
    std::vector<SceneInfo> AllScenes;
    std::vector<gx_GunInfo> AllWeapons;
    DefaultSettingsData DefaultSettings;
    std::vector<GameModesEnabled> m_GameModesAvailables;
    std::string Team1Name = "Delta";
    Color Team1Color = Color(0, 0, 1, 1);
    std::string Team2Name = "Recon";
    Color Team2Color = Color(0, 1, 0, 1);
    TemplateRef Player1;
    TemplateRef Player2;
    TemplateRef BotTeam1;
    TemplateRef BotTeam2;
    std::vector<GameTeamInfo> GameTeam;
    std::optional<GameTeamInfo> CurrentTeamUser;  // runtime: the staff entry signed in with
    bool isChating = false;                       // runtime: the in-match chat input is open

    // The current runtime's catalogue, loaded from the resource "GameData" on first use (also while an
    // asynchronous load is still running: both end with the same cached asset). Null with the error logged
    // when the resource is missing or malformed.
    static gx_GameData* Instance();
    // Loads the catalogue over frames when none is loaded, then marks the data cached. Start it on a
    // component.
    static Sequence AsyncLoadData();
    static bool isLoading();
    static bool isDataCached();
    // The catalogue is released (the data-cached flag cleared); the next Instance loads it again.
    static void Unload();

    // Entry `ID`; any ID outside 0..count-1 yields entry 0. The catalogue always holds a weapon.
    const gx_GunInfo& GetWeapon(int ID) const;
    // Index of the first entry named exactly `gunName`, or -1.
    int GetWeaponID(std::string_view gunName) const;
    // 1: reserved staff name (a password is required); 2: refused (contains '[' or '{'); 0: accepted.
    int CheckPlayerName(std::string_view pName);
    // Signs the first staff entry named `PName` whose credential matches `Pass` in as CurrentTeamUser.
    bool CheckPasswordUse(std::string_view PName, std::string_view Pass);
    // " <color=#RRGGBBAA>[Role]</color>" of the signed-in staff entry, else "".
    std::string RolePrefix() const;
};

}  // namespace kora
