#pragma once
// Designer fields shared by every renderer type.

#include "platform/engine/component_registry.h"
#include "platform/media/renderer.h"

namespace kora {

template <class T>
void DescribeRendererFields(FieldDescriber<T>& d) {
    d.Field("mesh", &Renderer::mesh);
    d.Field("materials", &Renderer::materials);
    d.Field("color", &Renderer::color);
    d.Field("castShadows", &Renderer::castShadows);
    d.Field("receiveShadows", &Renderer::receiveShadows);
}

}  // namespace kora
