#pragma once
// The short landing tips of the view rig (the weapon holder's tip, the head's nod): each slerps its object
// from the rotation it had when it began to that rotation turned by a fixed amount over a fixed time, then
// stops writing and leaves the return to rest to its owner. Several may run at once; they live in a fixed
// array, so a landing allocates nothing, and a tip that finds every slot busy takes the oldest one's.
#include <array>

#include "platform/engine/math.h"

namespace kora {

class Transform;

class LandingTips {
  public:
    void Begin(Quaternion from, Quaternion turn, float seconds);
    // Advances every tip by `dt` and writes the rotation of each one still running; the latest begun
    // writes last. True while any ran this frame.
    bool Advance(Transform& target, float dt);
    bool running() const;

  private:
    struct Tip {
        Quaternion from, to;
        float t = 0, rate = 0;
        unsigned order = 0;
        bool active = false;
    };
    std::array<Tip, 4> tips_{};
    unsigned next_ = 0;
};

}  // namespace kora
