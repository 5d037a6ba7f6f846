#pragma once
// An explosion: in its first frame it deals radial damage (unless it is another client's copy) and shakes a
// local player in reach, then it goes after half of `DisappearIn`.
#include <string>

#include "core/match_types.h"
#include "core/network_helper.h"

namespace kora {

enum class ExplosionType { Normal = 0, Shake = 1 };

class gx_Blast : public gx_NetworkHelper {
  public:
    ExplosionType m_Type = ExplosionType::Normal;
    float explosionDamage = 50;
    float explosionRadius = 50;
    float DisappearIn = 3;
    int WeaponID = 0;
    bool isNetwork = false;
    bool isFromBot = false;
    int AIViewID = 0;
    std::string BotName;
    Team AITeam = Team::All;

    void AISetUp(int viewID, Team team, const std::string& botName);
    // The damage at `distance` from the centre: whole points, falling linearly to 0 at the radius.
    int DamageAt(float distance) const;

    void Start() override;

  private:
    void DealDamage();
    void Shake();
};

}  // namespace kora
