#pragma once
// The enabled cameras of one runtime, in enable order (a per-runtime service).

#include <vector>

#include "platform/engine/ref.h"

namespace kora {

class Camera;

class CameraRegistry {
  public:
    CameraRegistry() { cameras_.reserve(8); }
    void Add(Camera* camera);
    void Remove(Camera* camera);
    // Drops the cameras destroyed without being disabled first, then lists the rest.
    const std::vector<Ref<Camera>>& cameras();

  private:
    std::vector<Ref<Camera>> cameras_;
};

}  // namespace kora
