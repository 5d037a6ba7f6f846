#pragma once
// The roll of the local player's view with horizontal pointer motion (halved while the secondary button is
// held) and a short nod on landing. It turns a pivot of its own that takes its object's place in the rig
// (rig_pivot.h), so the camera's own rotation stays the shake's.
#include "core/managed_behaviour.h"
#include "player/landing_tips.h"

namespace kora {

class gx_TilHead : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_TilHead)

    float smooth = 4;
    float tiltAngle = 6;
    float m_time = 0.2f;  // nod duration, seconds
    float DownAmount = 8;

    // The pivot the tilt turns, once started.
    Transform* m_transform() const { return pivot_.get(); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnSmallImpact();

  private:
    Ref<Transform> pivot_;
    LandingTips nods_;
};

}  // namespace kora
