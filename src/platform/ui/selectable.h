#pragma once
// Base of the controls: the interactable switch and the visual state a presenter (or an animator) shows.
// A control is interactable when its own flag is set, the canvas groups above allow it and it is active.

#include <string>

#include "platform/engine/component.h"
#include "platform/ui/pointer_handlers.h"

namespace kora {

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
  public:
    enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    bool interactable = true;
    // Animator trigger per state, for controls whose transition is animated.
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string disabledTrigger = "Disabled";

    bool IsInteractable() const;
    State currentState() const;
    const std::string& currentTrigger() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

  private:
    // The event system delivers every up and exit, hidden or not, so these return to zero.
    int pressedBy_ = 0;  // pointers holding this control
    int hoveredBy_ = 0;
};

}  // namespace kora
