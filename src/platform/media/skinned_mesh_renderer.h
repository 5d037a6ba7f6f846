#pragma once
// A mesh deformed by a bone hierarchy (the animated body); the presenter skins it from the bone objects.

#include "platform/engine/game_object.h"
#include "platform/media/renderer.h"

namespace kora {

class SkinnedMeshRenderer : public Renderer {
  public:
    Ref<GameObject> rootBone;
    // Keep animating while off screen (headless there is no screen to be off).
    bool updateWhenOffscreen = false;
};

}  // namespace kora
