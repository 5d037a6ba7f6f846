#pragma once
// One crosshair shape (a child of the crosshair root): its sizes and graphics.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/graphic.h"

namespace kora {

class gx_UCrosshairInfo : public Component {
  public:
    bool isStatic = false;  // the shape never scales
    float NormalScaleAmount = 50;
    float OnFireScaleAmount = 75;
    float OnAimScaleAmount = 35;
    std::vector<Ref<Graphic>> m_Graphics;
    std::vector<Color> defaultsColors;

    // Cross-fades every graphic to `c` over `speed` seconds.
    void SetColor(Color c, float speed);
    void SetDefaultColors(float speed);

    void Start() override;
};

}  // namespace kora
