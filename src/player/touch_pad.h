#pragma once
// The look pad: how far the look finger moved during the last frame, in screen pixels. The look finger is
// the one gx_TouchHelper chooses: fingers that began on an ignore-zone never count. Read once per frame,
// whichever of the pad and its readers the frame reaches first.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/media/touch.h"

namespace kora {

class gx_TouchPad : public Component {
  public:
    static gx_TouchPad* Instance();

    float Horizontal = 0;
    float Vertical = 0;
    Touch m_Touch;
    int m_TouchID = -1;

    // (Horizontal, Vertical) × sensitivity × frame time.
    Vector2 GetInput(float sensitivity);

    void Update() override;

  private:
    void Refresh();
    int64_t readFrame_ = -1;
};

}  // namespace kora
