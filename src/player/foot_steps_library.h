#pragma once
// The footstep clips by surface: the default floor, water and metal (ladders too).
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace kora {

class gx_FootStepsLibrary : public Component {
  public:
    std::vector<std::string> m_FootstepSounds;
    std::vector<std::string> WatertepSounds;
    std::vector<std::string> MetalStepSounds;
};

}  // namespace kora
