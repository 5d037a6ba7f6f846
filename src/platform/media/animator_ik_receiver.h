#pragma once
// Components that place IK goals derive from this as well as from Component; the animator calls them once
// per IK layer each frame, after its state machine has stepped.

namespace kora {

class AnimatorIKReceiver {
  public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace kora
