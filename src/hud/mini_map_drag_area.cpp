/*
 * Turns pointer events into calls on the minimap: drags pan it and taps toggle its size. The
 * dragged_ flag is cleared on press and set by movement, so the click that ends a drag is ignored.
 */
#include "hud/mini_map_drag_area.h"

#include "hud/mini_map.h"
#include "hud/mini_map_utils.h"
#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_MiniMapDragArea) {
    d.Field("MiniMap", &gx_MiniMapDragArea::MiniMap);
    d.Field("TapToggles", &gx_MiniMapDragArea::TapToggles);
}

void gx_MiniMapDragArea::Start() {
    if (!MiniMap) MiniMap = gx_MiniMapUtils::GetMiniMap(0);
}

void gx_MiniMapDragArea::OnPointerDown(const PointerEventData& /*e*/) {
    dragged_ = false;
}

void gx_MiniMapDragArea::OnDrag(const PointerEventData& e) {
    // A drag event with zero delta leaves the press counting as a tap.
    if (e.delta.sqrMagnitude() > 0) dragged_ = true;
    if (gx_MiniMap* map = MiniMap.get()) map->SetDragPosition(Vector3(-e.delta.x, -e.delta.y, 0));
}

void gx_MiniMapDragArea::OnPointerClick(const PointerEventData& /*e*/) {
    if (!TapToggles || dragged_) return;
    if (gx_MiniMap* map = MiniMap.get()) map->ToggleSize();
}

}  // namespace kora
