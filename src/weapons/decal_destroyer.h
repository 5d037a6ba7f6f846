#pragma once
// The life of a decal (or blood): each activation ends `lifeTime` seconds later, back in the pool when
// pooled, destroyed otherwise.
#include "platform/engine/component.h"

namespace kora {

class DecalDestroyer : public Component {
  public:
    bool Pooled = true;
    float lifeTime = 5;

    void OnEnable() override;
};

}  // namespace kora
