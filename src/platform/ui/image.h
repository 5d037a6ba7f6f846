#pragma once
// A sprite by name, tinted, optionally filled (progress bars, cool-downs, capture icons).

#include <string>

#include "platform/ui/graphic.h"

namespace kora {

class Image : public Graphic {
  public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    bool preserveAspect = false;

    // Clamped to [0, 1]; a non-number reads as 0.
    void SetFillAmount(float amount) { fillAmount = Clamp(amount); }
    float fill() const { return Clamp(fillAmount); }

  private:
    static float Clamp(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }
};

}  // namespace kora
