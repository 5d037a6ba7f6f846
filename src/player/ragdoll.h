#pragma once
// A stand-alone ragdoll (a body without a player object): switches its bodies on at creation with an
// impulse and, for the local player, runs the same kill camera and respawn countdown as a body's manager.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/net/player.h"
#include "player/damage_cause.h"

namespace kora {

class Rigidbody;
class gx_KillCam;

class gx_Ragdoll : public Component {
  public:
    float m_ForceFactor = 1;
    Ref<gx_KillCam> KillCam;
    Ref<Transform> RightHand;
    std::vector<Ref<Rigidbody>> m_Rigidbodies;
    Vector3 m_velocity;

    void Awake() override;
    void GetVelocity(Vector3 v) { m_velocity = v; }
    void RespawnAfter(const std::string& killer, Transform* netRoot, net::Player view, int gunID,
                      DamageCause cause);

  private:
    Sequence Countdown();
};

}  // namespace kora
