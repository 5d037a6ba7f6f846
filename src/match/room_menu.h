#pragma once
// The local player's in-match menu logic: team join (manual and automatic), the pause, scoreboard and
// class keys, class change, suicide, leaving, spectator flight, the round-over flag, team counts and the
// free-for-all leader. The panels it opens and closes belong to the HUD (gx_UIReferences).
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "core/player_class.h"
#include "platform/media/key_code.h"
#include "platform/net/player.h"

namespace kora {

class gx_GameManager;
class gx_UIReferences;

class gx_RoomMenu : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_RoomMenu)
    static gx_RoomMenu* Instance();

    bool isPlaying = false;
    bool isFinish = false;
    bool SpectatorMode = false;
    bool AutoTeamSelection = false;
    bool CanSpawn = false;
    bool AlredyAuto = false;
    std::vector<net::Player> FFAPlayerSort;
    std::string PlayerStar;
    GameMode Mode = GameMode::FFA;
    bool RotateCamera = true;          // turn the overview while the player is not playing
    float CameraRotationSpeed = 5.0f;  // degrees per second about the vertical axis
    KeyCode ScoreboardKey = KeyCode::N;
    KeyCode PauseMenuKey = KeyCode::Escape;
    KeyCode ChangeClassKey = KeyCode::M;
    float AutoTeamDelay = 3.0f;  // seconds before the automatic team choice outside free-for-all
    // Look settings read by the look controller each frame.
    float m_sensitive = 2.0f;  // look sensitivity
    float SensitivityAim = 0;  // look sensitivity while aiming
    int WeaponCameraFog = 60;  // weapon camera field of view
    bool imv = false;          // invert vertical look
    bool imh = false;          // invert horizontal look
    bool m_showbuttons = false;
    Ref<GameObject> ButtonsClassPlay;  // the in-play class buttons, taken from the HUD
    Ref<gx_GameManager> GM;
    Ref<gx_UIReferences> UIReferences;
    // The class the local player plays next spawn (its loadout); per client, not per process.
    kora::PlayerClass PlayerClass = kora::PlayerClass::Assault;

    bool isPaused() const;
    bool isMenuOpen() const;

    void JoinTeam(int id);
    void AutoTeam();
    void ChangeClass();
    void Suicide();
    void LeftOfRoom();
    void OnSpectator(bool active);
    // The pause toggle of the key and the touch pause button: only while playing, before the round end and
    // outside spectator flight.
    void TogglePause();
    // A new round of a round match: the automatic choice runs again, after its delay.
    void OnRoundReset();
    int GetPlayerInDeltaCount();
    int GetPlayerInReconCount();
    std::vector<net::Player> GetPlayerList() const;
    // Refills FFAPlayerSort with the room's players, most kills first, and names the first PlayerStar.
    void SortPlayersByKills();
    // The first of FFAPlayerSort, or the local player when the list is empty.
    net::Player GetPlayerStar() const;
    int GetStartPlayerScore() const;
    void SetIMV(bool value);
    void SetIMH(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void OnLeftRoom();
    void ArmAutoTeam();
    void ShowPlayerCanvas(bool show);
    bool ready_ = false;
    bool sortDirty_ = true;  // the room's players or their kills changed since the last sort
};

}  // namespace kora
