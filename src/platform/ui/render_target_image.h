#pragma once
// A UI image showing the picture a camera draws into its named render target (`Camera::targetTexture`): an
// overhead map in a HUD panel, a scope's magnified view. `uvRect` picks the part of the picture shown.
// Headless it is data; the presenter draws the target when a camera of that name drew this frame, else
// nothing.

#include <string>

#include "platform/ui/graphic.h"

namespace kora {

class RenderTargetImage : public Graphic {
  public:
    std::string renderTarget;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace kora
