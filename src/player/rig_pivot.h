#pragma once
// A pivot of a view-motion component's own that takes an object's place in the camera rig: it gets the
// object's parent and local pose, and the object goes under it at rest. The component then moves the pivot,
// so the look, the crouch and the camera shake keep their own writes to the object itself.
#include <string>

#include "platform/engine/transform.h"

namespace kora {

Transform& TakePlaceOf(Transform& object, std::string name);

}  // namespace kora
