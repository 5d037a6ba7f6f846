#pragma once
// One icon on the compass strip: the object it points at, its look, and its rectangle and alpha group on the
// strip (made by the strip when it takes the mark).

#include <string>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class CanvasGroup;
class RectTransform;
class Transform;

struct CompassMark {
    Ref<Transform> Target;
    std::string Icon;
    Color IconColor = Color::white;
    Ref<RectTransform> MarkUI;
    Ref<CanvasGroup> Alpha;
};

}  // namespace kora
