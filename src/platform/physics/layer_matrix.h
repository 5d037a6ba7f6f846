#pragma once
// Which of the 32 layers collide with which. Symmetric; everything collides by default.

#include <array>
#include <cstdint>

namespace kora::phys {

class LayerMatrix {
  public:
    LayerMatrix() { rows_.fill(~0u); }

    void SetCollision(int a, int b, bool collide);
    bool Collides(int a, int b) const {
        if (!Valid(a) || !Valid(b)) return false;
        return (rows_[a] >> b) & 1u;
    }
    // Bit b set when layer `a` collides with layer b.
    uint32_t Row(int a) const { return Valid(a) ? rows_[a] : 0u; }
    void Reset() { rows_.fill(~0u); }

    static bool Valid(int layer) { return layer >= 0 && layer < 32; }

  private:
    std::array<uint32_t, 32> rows_;
};

}  // namespace kora::phys
