#pragma once
// What an item made by the minimap shows (gx_MiniMap::CreateNewItem).

#include <string>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Transform;

struct gx_MMItemInfo {
    Ref<Transform> Target;
    std::string Icon;
    Color IconColor{1, 1, 1, 0.9f};
    float Size = 20;
};

}  // namespace kora
