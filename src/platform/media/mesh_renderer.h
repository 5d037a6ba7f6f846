#pragma once
// A static mesh drawn with its materials.

#include "platform/media/renderer.h"

namespace kora {

class MeshRenderer : public Renderer {};

}  // namespace kora
