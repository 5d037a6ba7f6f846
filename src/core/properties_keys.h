#pragma once
// Keys of the room and player property tables, the raised-event code and the device preference keys.

#include <cstdint>
#include <string>
#include <string_view>

namespace kora {

class PropertiesKeys {
  public:
    // Room properties.
    static constexpr std::string_view TimeRoomKey = "TimeRoom";
    static constexpr std::string_view GameModeKey = "GameMode";
    static constexpr std::string_view SceneNameKey = "LevelName";
    static constexpr std::string_view CustomSceneName = "CustomSceneName";
    static constexpr std::string_view RoomRoundKey = "GamePerRounds";
    static constexpr std::string_view RoomMaxKills = "RoomMaxKills";
    static constexpr std::string_view TeamSelectionKey = "AutoTeam";
    static constexpr std::string_view RoomFriendlyFire = "RoomFrienlyFire";
    static constexpr std::string_view Team1Score = "Team1Score";
    static constexpr std::string_view Team2Score = "Team2Score";
    static constexpr std::string_view MaxPing = "MaxPing";
    static constexpr std::string_view RoomPassworld = "RoomPassworld";
    static constexpr std::string_view WithBotsKey = "withbots";

    // Player properties.
    static constexpr std::string_view TeamKey = "Team";
    static constexpr std::string_view KillsKey = "Kills";
    static constexpr std::string_view DeathsKey = "Deaths";
    static constexpr std::string_view ScoreKey = "Score";
    static constexpr std::string_view UserRole = "UserRole";

    // The one raised event: a kick, addressed to the kicked actor.
    static constexpr uint8_t KickPlayerEvent = 101;

    // Device preferences.
    static constexpr std::string_view KickKey = "Kick";
    static constexpr std::string_view WeaponFov = "kora.weapon.fov";
    static constexpr std::string_view Quality = "kora.settings.quality";
    static constexpr std::string_view Aniso = "kora.settings.aniso";
    static constexpr std::string_view Volume = "kora.settings.volume";
    static constexpr std::string_view BackgroundVolume = "kora.settings.backvolume";
    static constexpr std::string_view Sensitivity = "kora.settings.sensitivity";
    static constexpr std::string_view SensitivityAim = "kora.settings.sensitivity.aim";
    static constexpr std::string_view FrameRate = "kora.settings.framerate";
    static constexpr std::string_view InvertMouseVertical = "kora.settings.imv";
    static constexpr std::string_view InvertMouseHorizontal = "kora.settings.imh";
    static constexpr std::string_view MuteVoiceChat = "kora.settings.mutevoicechat";
    static constexpr std::string_view PushToTalk = "kora.settings.pushtotalk";
    static constexpr std::string_view PreferredRegion = "kora.lobby.region";
    static constexpr std::string_view MotionBlur = "kora.settings.motionb";
    static constexpr std::string_view PlayerName = "kora.game.username";
    // Visual effect switches of the in-match panel, stored under GetUniqueKey(...); absent means on.
    static constexpr std::string_view AmbientOcclusionSwitch = "ambOclu";
    static constexpr std::string_view ChromaticAberrationSwitch = "chroAb";
    static constexpr std::string_view AntialiasingSwitch = "antiAli";
    static constexpr std::string_view BloomSwitch = "bloom";

    // The room-list keys declared at room creation, in this order.
    static constexpr std::string_view LobbyKeys[] = {
        TimeRoomKey,  GameModeKey,      SceneNameKey, RoomRoundKey,  TeamSelectionKey, CustomSceneName,
        RoomMaxKills, RoomFriendlyFire, MaxPing,      RoomPassworld, WithBotsKey};

    // "<stored nickname>.kora.coins" (the nickname part empty when none is stored).
    static std::string UserCoins();
    // "<company>.<product>.<key>".
    static std::string GetUniqueKey(std::string_view key);
    static bool GetBoolPrefs(std::string_view key, bool defaultValue);
    static void SetBoolPrefs(std::string_view key, bool value);
};

}  // namespace kora
