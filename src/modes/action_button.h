#pragma once
// The touch controls' action button: held, it acts like the key E on objectives (planting and defusing a
// bomb). The pressed state belongs to the runtime, so objectives read it without a reference to the button.
#include "platform/engine/component.h"

namespace kora {

class gx_ActionButton : public Component {
  public:
    // E held, or the action button held.
    static bool IsHeld();

    // The button's pointer down and up.
    void SetActionDown(bool down);

    void OnDisable() override;
};

}  // namespace kora
