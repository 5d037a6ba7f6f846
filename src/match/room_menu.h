#pragma once
// The local player's in-match menu logic used by the match flow: team join (manual and automatic),
// spectator mode, the round-over flag, team counts, the free-for-all leader and leaving the room.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "core/player_class.h"
#include "platform/net/player.h"

namespace kora {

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
    // Look settings read by the look controller each frame.
    float m_sensitive = 2.0f;  // look sensitivity
    float SensitivityAim = 0;  // look sensitivity while aiming
    bool imv = false;          // invert vertical look
    bool imh = false;          // invert horizontal look
    // The class the local player plays this match (its loadout); per client, not per process.
    kora::PlayerClass PlayerClass = kora::PlayerClass::Assault;

    void JoinTeam(int id);
    void AutoTeam();
    void LeftOfRoom();
    int GetPlayerInDeltaCount();
    int GetPlayerInReconCount();
    // Refills FFAPlayerSort with the room's players, most kills first, and names the first PlayerStar.
    void SortPlayersByKills();
    // The first of FFAPlayerSort, or the local player when the list is empty.
    net::Player GetPlayerStar() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void OnLeftRoom();
    bool ready_ = false;
    bool sortDirty_ = true;  // the room's players or their kills changed since the last sort
};

}  // namespace kora
