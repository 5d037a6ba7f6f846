#pragma once
// A place in the map where a bot can take cover; it registers with the scene's cover registry.
#include "platform/engine/component.h"

namespace kora {

class gx_AICovertPointManager;

class gx_AICoverPoint : public Component {
  public:
    bool Crouch = false;  // crouch while holding this point
    Ref<gx_AICovertPointManager> CoverManager;
    int TryTimes = 0;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace kora
