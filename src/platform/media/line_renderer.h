#pragma once
// A polyline for tracers and guide lines: points, widths and colours at both ends.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/media/material.h"

namespace kora {

class LineRenderer : public Component {
  public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white;
    Color endColor = Color::white;
    Material material;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Growing keeps existing points; new ones start at the origin.
    void SetPositionCount(int count);
    // Out-of-range indices are logged and ignored.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points) { positions = points; }
};

}  // namespace kora
