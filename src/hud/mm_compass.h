#pragma once
// The north, south, east and west labels around the minimap's ring, placed each frame from the map's turn.

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class RectTransform;
class gx_MiniMap;

class gx_MMCompass : public Component {
  public:
    Ref<gx_MiniMap> m_MiniMap;  // the scene's first minimap when unset
    Ref<RectTransform> North, South, East, West;
    float Distance = 100;  // ring radius in panel units

    void Start() override;
    void Update() override;
};

}  // namespace kora
