#pragma once
// A thrown or launched rigid-body projectile (grenade, molotov, smoke): it goes off by its timer or, with
// `OnHit`, at its first contact with anything but another projectile, and creates its explosion there.
#include <string>

#include "core/match_types.h"
#include "core/network_helper.h"
#include "platform/engine/field_codec.h"
#include "weapons/bullet_data.h"

namespace kora {

enum class ProjectileType { Grenade = 0, Molotov = 1, Smoke = 2 };

class gx_Projectile : public gx_NetworkHelper {
  public:
    ProjectileType m_Type = ProjectileType::Grenade;
    bool OnHit = false;
    int TimeToExploit = 10;
    int ID = 0;
    std::string mName;
    bool isNetwork = false;
    float speed = 75;
    Vector3 velocity;
    Vector3 direction;
    float impactForce = 0;
    bool AIFrom = false;
    int AIViewID = 0;
    Team AITeam = Team::All;
    std::string BotName;
    TemplateRef explosion;
    float damage = 0;

    void SetUp(const BulletData& s);
    void AISetUp(int viewID, Team team, const std::string& botName);

    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

  private:
    void GoOffByTimer();
    bool gone_ = false;
};

}  // namespace kora
