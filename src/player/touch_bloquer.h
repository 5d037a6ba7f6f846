#pragma once
// An ignore-zone over buttons and panels: a finger that goes down here never steers the look, for as long
// as it stays on the screen, wherever it moves. Put it on the control's own object, since the press goes to
// the nearest object that handles it.
#include "platform/engine/component.h"
#include "platform/ui/pointer_handlers.h"

namespace kora {

class gx_TouchBloquer : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
};

}  // namespace kora
