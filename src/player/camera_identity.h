#pragma once
// On each camera that can show the player's view: half a second after it is enabled it offers its camera
// to the game manager as the rendering camera (the manager keeps or replaces its own by depth). Disabling
// it first cancels the offer.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class Camera;

class gx_CameraIdentity : public Component {
  public:
    static constexpr float kDelay = 0.5f;

    Ref<Camera> m_Camera;  // this object's camera when not set

    void OnEnable() override;
    void OnDisable() override;

  private:
    void Announce();
};

}  // namespace kora
