#pragma once
// A headless player's legs for --wander: one finger on the movement stick, steering a heading that changes
// every few seconds (from the runtime's seeded generator, so a --fast run repeats for a seed), running on
// long legs, and a tap on the jump button when the body has not got anywhere for a second. It acts only
// through the input model, at the places the controls show on screen.
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class GameObject;

class WanderDriver {
  public:
    // Called each frame of play with the local player's object (none while dead).
    void Update(GameObject* player);

  private:
    void Lift();

    bool stickHeld_ = false;
    bool jumpHeld_ = false;
    Vector2 heading_;
    float nextTurn_ = 0;
    float checkAt_ = 0;
    Vector3 checkFrom_;
};

}  // namespace kora
