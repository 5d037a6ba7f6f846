#pragma once
// Stand-in for the crosshair's hit marker: counts the hits the local player landed.
#include "platform/engine/component.h"

namespace kora {

class gx_UCrosshair : public Component {
  public:
    static gx_UCrosshair* Instance();

    int Hits = 0;

    void OnHit();
};

}  // namespace kora
