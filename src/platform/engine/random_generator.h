#pragma once
// The seeded generator of one runtime (xoshiro128**). Its own arithmetic, not the standard distributions,
// so a seed gives the same run on every compiler and platform.

#include <cstdint>

#include "platform/engine/math.h"

namespace kora {

class RandomGenerator {
  public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextUInt();
    // [0, 1], both ends included.
    float value();
    // [min, max) for ints (min when max <= min); [min, max] for floats.
    int Range(int min, int max);
    float Range(float min, float max);
    Vector3 insideUnitSphere();
    Vector2 insideUnitCircle();
    Vector3 onUnitSphere();
    Quaternion rotation();

  private:
    uint32_t s_[4];
};

// Static facade over the current runtime's generator.
class Random {
  public:
    static float value();
    static int Range(int min, int max);
    static float Range(float min, float max);
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
    static void InitState(uint64_t seed);
};

}  // namespace kora
