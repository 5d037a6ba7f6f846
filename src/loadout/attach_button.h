#pragma once
// A 3D category button on the separated preview: the pointer hovering it picks the category a click opens.
#include "loadout/customizer_data.h"
#include "platform/engine/component.h"

namespace kora {

class gx_AttachButton : public Component {
  public:
    gx_AttachType m_Type = gx_AttachType::Suppressers;
};

}  // namespace kora
