#pragma once
// A button component that opens the weapon customizer, leaving the room service as the lobby does.
#include "platform/engine/component.h"

namespace kora {

class gx_LoadScene : public Component {
  public:
    // Bound to the button.
    void Return();
};

}  // namespace kora
