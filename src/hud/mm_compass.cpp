/*
 * Places four labels on a circle of radius Distance each frame. Start settles which minimap to
 * read; Update takes that map's camera yaw, computes the north point and derives the other three
 * from it. Without a camera or a target the labels stay where they were.
 */
#include "hud/mm_compass.h"

#include <cmath>

#include "hud/mini_map.h"
#include "hud/mini_map_utils.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/ui/rect_transform.h"

namespace kora {

KORA_COMPONENT(gx_MMCompass) {
    d.Field("m_MiniMap", &gx_MMCompass::m_MiniMap);
    d.Field("North", &gx_MMCompass::North);
    d.Field("South", &gx_MMCompass::South);
    d.Field("East", &gx_MMCompass::East);
    d.Field("West", &gx_MMCompass::West);
    d.Field("Distance", &gx_MMCompass::Distance);
}

void gx_MMCompass::Start() {
    if (!m_MiniMap) m_MiniMap = gx_MiniMapUtils::GetMiniMap(0);
}

void gx_MMCompass::Update() {
    gx_MiniMap* map = m_MiniMap.get();
    Camera* camera = map != nullptr ? map->MMCamera.get() : nullptr;
    if (camera == nullptr || !map->m_Target) return;
    // The map turns by the camera's yaw, so north lies that far anticlockwise from the top of the ring.
    const float yaw = camera->transform().eulerAngles().y * Mathf::Deg2Rad;
    const Vector2 north(-std::sin(yaw) * Distance, std::cos(yaw) * Distance);
    // East is north turned a quarter clockwise; south and west are the negatives. At yaw 90 and
    // Distance 100, north is (-100, 0) and east is (0, 100), the top.
    const Vector2 east(north.y, -north.x);
    const auto place = [](RectTransform* r, Vector2 at) {
        if (r != nullptr) r->anchoredPosition = at;
    };
    place(North.get(), north);
    place(South.get(), Vector2(-north.x, -north.y));
    place(East.get(), east);
    place(West.get(), Vector2(-east.x, -east.y));
}

}  // namespace kora
