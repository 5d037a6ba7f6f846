#pragma once
// Stand-in for the kill camera shown while the local player is dead: keeps what it was aimed at. The camera
// motion (zoom-out, orbit) comes with the HUD issue.
#include <string>

#include "platform/engine/component.h"
#include "platform/net/player.h"
#include "player/damage_cause.h"

namespace kora {

class gx_KillCam : public Component {
  public:
    Ref<Transform> target;
    net::Player View;
    DamageCause Cause = DamageCause::Player;
    std::string Killer;

    void SetTarget(net::Player view, DamageCause cause, const std::string& killer, Transform* secureTarget);
};

}  // namespace kora
