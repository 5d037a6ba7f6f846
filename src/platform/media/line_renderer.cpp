/*
 * Maps the line's fields to their content names and gives index-checked access to its points.
 */
#include "platform/media/line_renderer.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"

namespace kora {

KORA_COMPONENT(LineRenderer) {
    d.Field("positions", &LineRenderer::positions);
    d.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    d.Field("startWidth", &LineRenderer::startWidth);
    d.Field("endWidth", &LineRenderer::endWidth);
    d.Field("startColor", &LineRenderer::startColor);
    d.Field("endColor", &LineRenderer::endColor);
    d.Field("material", &LineRenderer::material);
}

// A negative count is taken as 0, since the cast to size_t would otherwise ask for a huge vector.
// Shrinking drops points from the end.
void LineRenderer::SetPositionCount(int count) {
    positions.resize(static_cast<size_t>(count < 0 ? 0 : count));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError(Format("LineRenderer.SetPosition: index {0} out of bounds (count {1}) on '{2}'",
                               index, positionCount(), name()));
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

// Unlike SetPosition, a bad index is not logged; the caller gets a default Vector3.
Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<size_t>(index)];
}

}  // namespace kora
