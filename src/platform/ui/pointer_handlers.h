/*
 * Splits pointer events into one single-method interface per event, so a component inherits just
 * those it wants and the rest need no empty overrides. The methods are pure virtual, which makes a
 * component that names an interface implement it.
 */
#pragma once
// Interfaces a component implements to receive pointer events from the event system:
//   class gx_Joystick : public kora::Component, public kora::PointerDownHandler, ... { ... };

#include "platform/ui/pointer_event_data.h"

namespace kora {

struct PointerEnterHandler {
    // The virtual destructor keeps deletion through a handler pointer well defined.
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
// An implementer that counts presses, as PointerTrigger does, relies on an up following every
// down.
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
struct DropHandler {
    virtual ~DropHandler() = default;
    virtual void OnDrop(const PointerEventData& e) = 0;
};

}  // namespace kora
