/*
 * Produces repeatable pseudo-random numbers from four 32-bit words of state. Seed fills the state,
 * NextUInt advances it, and the floats, ranges, points and rotations are built from its draws, so
 * each draw shifts what later calls return. The Random functions share the current runtime's
 * generator.
 */
#include "platform/engine/random_generator.h"

#include "platform/engine/runtime.h"

namespace kora {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero and return 0 forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomGenerator::NextUInt() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] changes below; the order of these steps defines the sequence.
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomGenerator::value() {
    // The upper 24 bits fit a float exactly, and 0xFFFFFF / 0xFFFFFF gives 1.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>(0xFFFFFF);
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits so the full int range cannot overflow. For Range(1, 7) the span is 6, and
    // a draw of 0x80000000 gives 3, so the result is 4.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
}

float RandomGenerator::Range(float min, float max) {
    return min + (max - min) * value();
}

Vector3 RandomGenerator::insideUnitSphere() {
    for (;;) {
        // Points are drawn in the enclosing cube and redrawn until one lies in the sphere, which
        // keeps the density even.
        Vector3 p(value() * 2 - 1, value() * 2 - 1, value() * 2 - 1);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 RandomGenerator::insideUnitCircle() {
    for (;;) {
        Vector2 p(value() * 2 - 1, value() * 2 - 1);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomGenerator::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float m = p.magnitude();
        // Points near the centre are redrawn, as their length is too small to divide by.
        if (m > 1e-4f) return p / m;
    }
}

Quaternion RandomGenerator::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

float Random::value() {
    return Runtime::Get().random().value();
}
int Random::Range(int min, int max) {
    return Runtime::Get().random().Range(min, max);
}
float Random::Range(float min, float max) {
    return Runtime::Get().random().Range(min, max);
}
Vector3 Random::insideUnitSphere() {
    return Runtime::Get().random().insideUnitSphere();
}
Vector2 Random::insideUnitCircle() {
    return Runtime::Get().random().insideUnitCircle();
}
Vector3 Random::onUnitSphere() {
    return Runtime::Get().random().onUnitSphere();
}
Quaternion Random::rotation() {
    return Runtime::Get().random().rotation();
}
void Random::InitState(uint64_t seed) {
    Runtime::Get().random().Seed(seed);
}

}  // namespace kora
