#pragma once
// An on/off switch. Write through SetIsOn to notify; the checkmark graphic shows the state.

#include "platform/engine/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace kora {

class Toggle : public Selectable, public PointerClickHandler {
  public:
    bool isOn = false;
    Ref<Graphic> graphic;  // the checkmark
    UIEvent<bool> onValueChanged;

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Flips the state when interactable; returns whether it did.
    bool Press();
    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;

  private:
    void ShowState();
};

}  // namespace kora
