#pragma once
// A launch pad: a player's capsule entering its trigger volume is thrown up with JumpForce on its next
// grounded physics step, and the landing after that launch deals no fall damage.
#include <string>

#include "platform/engine/component.h"

namespace kora {

class gx_JumpPlatform : public Component {
  public:
    float JumpForce = 15.0f;
    std::string JumpSound;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace kora
