#pragma once
// The gun race: every player works through `GunOrderList`, one weapon per kill. The local player's race
// weapon is put in hand at each spawn and replaced by the next one on each kill the player credits itself;
// a player whose kills pass the last entry wins, and every client ends the round then, as for the kill
// limit. The HUD's leader label names the player with the most kills and his place in the race.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"
#include "platform/net/player.h"

namespace kora {

class gx_GameManager;
class gx_Gun;
class gx_GunManager;
class gx_RoundTime;

class gx_GunRace : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_GunRace)

    std::vector<int> GunOrderList;
    std::string PointAudio;
    std::string ParticleEffects;  // template of a step's effect (optional)
    int CurrentLocalGun = 0;
    Ref<gx_GameManager> GameManager;
    Ref<gx_GunManager> GunManager;
    Ref<gx_RoundTime> TimeManager;
    std::vector<net::Player> PlayerList;

    // Off when the list is empty: nothing advances or ends the round.
    bool RaceOn() const { return !GunOrderList.empty(); }
    void SetGunManager(gx_GunManager* gm);
    int GetNextGun();
    int GetCurrentGun() const;
    gx_Gun* GetGunInfo(const std::vector<Ref<gx_Gun>>& guns) const;
    net::Player GetWinnerPlayer();
    void OnPlayerWon();
    // The leader label as it reads now.
    const std::string& LeaderText() const { return leaderText_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnLateUpdate() override;

  private:
    void OnLocalSpawn();
    void OnPlayerProperties(net::Player target, const net::ValueTable& changed);
    void EquipRaceGun();
    void RefreshLeader();

    std::string leaderText_;
    bool won_ = false;
    bool wasFinished_ = false;
};

}  // namespace kora
