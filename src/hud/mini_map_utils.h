#pragma once
// Helpers of the minimap: mapping a camera's viewport point into a panel, and the scene's minimaps.

#include "platform/engine/math.h"

namespace kora {

class gx_MiniMap;

class gx_MiniMapUtils {
  public:
    // The point of the panel (relative to its centre) that shows a viewport point of the map camera.
    static Vector2 CalculateMiniMapPosition(Vector3 viewPoint, Rect rect) {
        return Vector2(viewPoint.x * rect.width - rect.width * 0.5f,
                       viewPoint.y * rect.height - rect.height * 0.5f);
    }
    // The id-th active minimap of the current scene, in hierarchy order; null when there are fewer.
    static gx_MiniMap* GetMiniMap(int id = 0);
};

}  // namespace kora
