#pragma once
// A pooled bullet moved by the game each frame: one ray over the distance travelled in that frame, so a fast
// shot never passes through a thin wall. Only the owner's bullet (`isNetwork` false) deals damage and
// pushes bodies; every copy leaves decals and blood.
#include <string>

#include "core/managed_behaviour.h"
#include "core/match_types.h"
#include "platform/physics/raycast_hit.h"
#include "weapons/bullet_data.h"

namespace kora {

class gx_Bullet : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_Bullet)

    static constexpr float kLifeTime = 5.0f;

    Vector3 DirectionFrom;
    bool isNetwork = false;
    int OwnGunID = 777;
    float damage = 0;
    float impactForce = 0;
    float maxInaccuracy = 0;
    float variableInaccuracy = 0;
    float speed = 0;
    std::string GunName;
    Vector3 velocity;
    Vector3 newPos;
    Vector3 oldPos;
    bool hasHit = false;
    Vector3 direction;
    int HittableLayers = ~(1 << 2);  // every layer but "Ignore Raycast"
    std::string AIFrom;
    int AIViewID = 0;
    Team AITeam = Team::All;
    Vector3 dir;
    RaycastHit hit;

    void SetUp(const BulletData& info);
    void AISetUp(const std::string& AIname, int viewID, Team aiTeam);
    void ResetBullet();

    void OnUpdate() override;

    // The pool key of the decal for a surface tag.
    static const char* DecalFor(std::string_view surface);

  private:
    void OnHit(const RaycastHit& h);
    void Blood(const RaycastHit& h);
};

}  // namespace kora
