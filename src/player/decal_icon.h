#pragma once
// An icon drawn over a world point (a fallen teammate), kept 12 pixels inside the screen's edges; pooled as
// "deathicon".
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class gx_DecalIcon : public Component {
  public:
    std::string Icon;
    Vector3 Offset;
    float size = 25;
    Color m_Color = Color(1, 1, 1, 1);

    // Shows `icon` at `_size` pixels and ends the object `time` seconds later.
    void SetTempIcon(const std::string& icon, float time, float _size);
    // Where the icon is drawn this frame (valid after a GUI pass that drew it).
    bool drawn = false;
    Rect drawnRect;

    void OnGUI() override;
};

}  // namespace kora
