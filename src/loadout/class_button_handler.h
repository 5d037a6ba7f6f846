#pragma once
// One class button of the class-editing screen.
#include "core/player_class.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_ClassCustomize;

class gx_ClassButtonHandler : public Component {
  public:
    Ref<gx_ClassCustomize> m_ScriptTarget;
    PlayerClass m_PlayerClass = PlayerClass::Assault;

    // Bound to the button.
    void SendNewClass();
};

}  // namespace kora
