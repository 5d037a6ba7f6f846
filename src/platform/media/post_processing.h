#pragma once
// Post-effect switches of the camera on the same object. The presenter applies them; low quality levels or
// mobile presenters may remove the component, so callers look it up and skip when it is missing.

#include "platform/engine/component.h"

namespace kora {

class PostProcessing : public Component {
  public:
    bool ambientOcclusion = true;
    bool motionBlur = true;
    bool chromaticAberration = true;
    bool antialiasing = true;
    bool bloom = true;
};

}  // namespace kora
