/*
 * Makes sure a renderer has a first material and on Awake gives it the fallback colour, unless it
 * already has one.
 */
#include "platform/media/renderer.h"

#include <array>

namespace kora {

void Renderer::Awake() {
    Material& m = material();
    if (!m.HasProperty("_Color")) m.SetColor(color);
}

Material& Renderer::material() {
    // The returned reference points into materials, so adding to or removing from that vector can
    // invalidate it.
    if (materials.empty()) materials.emplace_back();
    return materials.front();
}

bool Renderer::IsPrimitive(std::string_view mesh) {
    static constexpr std::array<std::string_view, 6> kPrimitives = {"Cube",     "Sphere", "Capsule",
                                                                    "Cylinder", "Plane",  "Quad"};
    for (std::string_view p : kPrimitives) {
        if (p == mesh) return true;
    }
    return false;
}

}  // namespace kora
