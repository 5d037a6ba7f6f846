/*
 * Stores the latest death details, each call overwriting the last.
 */
#include "player/kill_cam.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/transform.h"

namespace kora {

KORA_COMPONENT(gx_KillCam) {}

void gx_KillCam::SetTarget(net::Player view, DamageCause cause, const std::string& killer,
                           Transform* secureTarget) {
    View = view;
    Cause = cause;
    Killer = killer;
    // A null target keeps the earlier one, unlike the other fields.
    if (secureTarget != nullptr) target = secureTarget;
}

}  // namespace kora
