#pragma once
// Payload of a confirmed weapon pick-up.

#include "platform/engine/ref.h"

namespace kora {

class GameObject;

struct gx_OnPickUpInfo {
    int ID = 0;  // weapon ID
    Ref<GameObject> ItemObject;
    float Value1 = 0;
    int Clips = 0;
    int Bullets = 0;
};

}  // namespace kora
