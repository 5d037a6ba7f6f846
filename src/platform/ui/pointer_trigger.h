#pragma once
// Turns a press and a release on its rectangle into authored calls, for controls that act while held (a
// fire button sets a flag on down and clears it on up). The event system always delivers the up of a press,
// even when the finger left the rectangle or the element was hidden meanwhile, so a held flag never sticks.

#include "platform/engine/component.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/ui_event.h"

namespace kora {

class PointerTrigger : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    UIEvent<> onPointerDown;
    UIEvent<> onPointerUp;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

  private:
    int held_ = 0;  // pointers pressing this element: the calls run for the first down and the last up
};

}  // namespace kora
