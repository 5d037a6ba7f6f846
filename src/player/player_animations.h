#pragma once
// Stand-in for the third-person animation driver of remote copies: the hit reaction (the "Hit" trigger) and
// the measured body velocity a remote ragdoll starts with. The full driver comes with the player-sync issue.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class gx_PlayerAnimations : public Component {
  public:
    Vector3 velocity;  // measured body velocity (written by the sync)
    int HitCount = 0;

    void OnGetHit();
};

}  // namespace kora
