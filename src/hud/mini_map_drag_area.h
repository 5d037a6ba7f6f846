#pragma once
// The minimap's drag area: a pointer dragged over it pans the map view, as if the picture were grabbed
// (dragging right shows what lies to the left); a tap without a drag toggles full screen, the touch form of
// the map's toggle key.

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer_handlers.h"

namespace kora {

class gx_MiniMap;

class gx_MiniMapDragArea : public Component,
                           public PointerDownHandler,
                           public DragHandler,
                           public PointerClickHandler {
  public:
    Ref<gx_MiniMap> MiniMap;  // the scene's first minimap when unset
    bool TapToggles = true;

    void Start() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

  private:
    bool dragged_ = false;
};

}  // namespace kora
