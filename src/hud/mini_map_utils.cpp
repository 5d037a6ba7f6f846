/*
 * Finds a minimap in the scene by index, giving null for a negative index or one past those found.
 */
#include "hud/mini_map_utils.h"

#include <vector>

#include "hud/mini_map.h"
#include "platform/engine/find.h"

namespace kora {

gx_MiniMap* gx_MiniMapUtils::GetMiniMap(int id) {
    if (id < 0) return nullptr;
    const std::vector<gx_MiniMap*> maps = FindObjectsOfType<gx_MiniMap>();
    return id < static_cast<int>(maps.size()) ? maps[static_cast<size_t>(id)] : nullptr;
}

}  // namespace kora
