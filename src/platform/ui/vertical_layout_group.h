#pragma once
// Stacks the active children of its object from the top down, in sibling order: each child keeps its own
// height, spans the width inside the padding, and `spacing` pixels separate neighbours. The layout is
// rebuilt after the frame only when the children, their order, activity or heights changed, so lists that
// fill over the network (room list, scoreboard, notices) cost nothing while they stand still.

#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/gui_style.h"

namespace kora {

class VerticalLayoutGroup : public Component {
  public:
    float spacing = 0;
    RectOffset padding;

    // Places the children now.
    void SetLayoutVertical();
    // Height the stacked children need, padding included.
    float preferredHeight() const;

    void LateUpdate() override;

  private:
    bool Changed();
    struct Shape {
        const void* object = nullptr;  // compared, never dereferenced
        float height = -1;             // -1: inactive or without a rectangle
        bool operator==(const Shape&) const = default;
    };
    std::vector<Shape> shape_;  // the children as last laid out
    float lastSpacing_ = -1;
    RectOffset lastPadding_;
};

}  // namespace kora
