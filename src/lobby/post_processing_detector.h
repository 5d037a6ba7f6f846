#pragma once
// Guards a camera's post-processing: on a mobile device or at quality level 1 or lower the effects cost
// more than they show, so the component is removed. Otherwise the player's effect switches (the event
// bus's OnEffectChange) reach it.

#include "platform/engine/component.h"

namespace kora {

class PostProcessingDetector : public Component {
  public:
    // Set by the presenter of a mobile build; headless and desktop runs are not mobile.
    bool isMobile = false;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnEffectChange(bool chromaticAberration, bool antialiasing, bool bloom, bool ssao, bool motionBlur);
};

}  // namespace kora
