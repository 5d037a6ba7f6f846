#pragma once
// The camera shown while the local player is dead: it zooms out from the body for a second, then orbits
// the killer (or the body) with the look axes until the respawn destroys it.
#include <string>

#include "core/damage_cause.h"
#include "core/managed_behaviour.h"
#include "platform/net/player.h"

namespace kora {

class gx_GameManager;

class gx_KillCam : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_KillCam)

    Ref<Transform> target;
    float distance = 10.0f;
    float distanceMax = 15.0f;
    float distanceMin = 0.5f;
    float xSpeed = 120.0f;
    float yMaxLimit = 80.0f;
    float yMinLimit = -20.0f;
    float ySpeed = 120.0f;
    float x = 0;
    float y = 0;
    int CurrentTarget = 0;
    Ref<gx_GameManager> Manager;
    bool canManipulate = false;
    // What the death named, kept for the panel and the log.
    net::Player View;
    DamageCause Cause = DamageCause::Player;
    std::string Killer;

    void Awake() override;
    void Start() override;
    void OnUpdate() override;

    void SetTarget(net::Player view, DamageCause cause, const std::string& killer, Transform* secureTarget);
    void ChangeTarget(bool next);
    void SpectPlayer(Transform* t);

  private:
    Sequence ZoomOut();
    static float ClampAngle(float angle, float min, float max);
};

}  // namespace kora
