#pragma once
// A push button: a click (or Press() from tests and scripted players) runs onClick when interactable.

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace kora {

class Button : public Selectable, public PointerClickHandler {
  public:
    UIEvent<> onClick;

    // Returns whether the click went through.
    bool Press();
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace kora
