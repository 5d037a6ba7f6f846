/*
 * Sets or clears a layer pair in both rows, so lookups agree whichever layer comes first.
 */
#include "platform/physics/layer_matrix.h"

namespace kora::phys {

void LayerMatrix::SetCollision(int a, int b, bool collide) {
    if (!Valid(a) || !Valid(b)) return;
    if (collide) {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    } else {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    }
}

}  // namespace kora::phys
