#pragma once
// On the local player: an arrow around the screen centre that points toward whoever hurt the player last and
// fades out over three seconds.
#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/transform.h"
#include "platform/ui/canvas_group.h"

namespace kora {

class gx_DamageIndicator : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_DamageIndicator)

    Vector3 attackDirection;  // world position the last hit came from
    float FadeTime = 3;
    Ref<Transform> target;
    float alpha = 0;
    float rotationOffset = 0;  // degrees, positive to the right
    Ref<Transform> IndicatorPivot;
    Ref<CanvasGroup> IndicatorImage;
    Vector3 eulerAngle;
    Vector3 forward, rhs;

    void AttackFrom(Vector3 dir);

    void Start() override;
    void OnDisable() override;
    void OnUpdate() override;
};

}  // namespace kora
