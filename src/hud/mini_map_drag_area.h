#pragma once
// The minimap's drag area: a pointer dragged over it pans the map view, as if the picture were grabbed
// (dragging right shows what lies to the left).

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer_handlers.h"

namespace kora {

class gx_MiniMap;

class gx_MiniMapDragArea : public Component, public DragHandler {
  public:
    Ref<gx_MiniMap> MiniMap;  // the scene's first minimap when unset

    void Start() override;
    void OnDrag(const PointerEventData& e) override;
};

}  // namespace kora
