#pragma once
// Base of everything the presenter draws with materials. Headless it is data: enabled flag, materials and
// the mesh name.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/media/material.h"

namespace kora {

class Renderer : public Component {
  public:
    // "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", or the name of a mesh asset.
    std::string mesh;
    std::vector<Material> materials;
    // Seeds "_Color" of the first material when content gives no material colour.
    Color color = Color::white;
    bool castShadows = true;
    bool receiveShadows = true;

    void Awake() override;

    // The first material; a renderer without one gets a default material on first use.
    Material& material();
    const Material* sharedMaterial() const { return materials.empty() ? nullptr : &materials.front(); }
    // False once this renderer or its object stops drawing.
    bool isVisible() const { return isActiveAndEnabled(); }

    static bool IsPrimitive(std::string_view mesh);
};

}  // namespace kora
