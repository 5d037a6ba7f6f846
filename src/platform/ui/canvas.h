#pragma once
// The root of a drawn UI tree. Root canvases cover the screen and are stacked by sortingOrder (higher on
// top); a disabled canvas hides and disables its whole tree for pointers.

#include "platform/engine/component.h"

namespace kora {

class Canvas : public Component {
  public:
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // The outermost canvas above (or on) this object.
    Canvas* rootCanvas();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kora
