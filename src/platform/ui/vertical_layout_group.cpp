/*
 * Stacks child rectangles downward and notices when they need placing again. LateUpdate asks
 * Changed, which compares the children with a stored snapshot and refreshes it in the same walk,
 * and SetLayoutVertical runs only on a difference. Laid decides which children count, for placing,
 * measuring and comparing alike.
 */
#include "platform/ui/vertical_layout_group.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace kora {

KORA_COMPONENT(VerticalLayoutGroup) {
    d.Field("spacing", &VerticalLayoutGroup::spacing);
    d.Field("padding", &VerticalLayoutGroup::padding);
}

namespace {

// Null for a child that is switched off itself or has no RectTransform; it then takes neither
// height nor spacing.
RectTransform* Laid(Transform* child) {
    GameObject& go = child->gameObject();
    if (!go.activeSelf()) return nullptr;
    return go.GetComponent<RectTransform>();
}

}  // namespace

void VerticalLayoutGroup::SetLayoutVertical() {
    float y = static_cast<float>(padding.top);
    bool first = true;
    for (Transform* child : transform().children()) {
        RectTransform* rect = Laid(child);
        if (rect == nullptr) continue;
        if (!first) y += spacing;
        first = false;
        const float height = rect->sizeDelta.y;
        // Anchored along the parent's top edge with a top-left pivot, so offsets down the stack
        // are negative. With top padding 10, spacing 5 and heights 30 and 20, the children sit at
        // -10 and -45.
        rect->anchorMin = Vector2(0, 1);
        rect->anchorMax = Vector2(1, 1);
        rect->pivot = Vector2(0, 1);
        rect->anchoredPosition = Vector2(static_cast<float>(padding.left), -y);
        // Between stretched anchors this x is added to the parent's width, so the negative padding
        // narrows the child.
        rect->sizeDelta = Vector2(-static_cast<float>(padding.horizontal()), height);
        y += height;
    }
}

float VerticalLayoutGroup::preferredHeight() const {
    float h = static_cast<float>(padding.vertical());
    bool first = true;
    for (Transform* child : transform().children()) {
        RectTransform* rect = Laid(child);
        if (rect == nullptr) continue;
        if (!first) h += spacing;
        first = false;
        h += rect->sizeDelta.y;
    }
    return h;
}

void VerticalLayoutGroup::LateUpdate() {
    if (Changed()) SetLayoutVertical();
}

bool VerticalLayoutGroup::Changed() {
    bool changed = spacing != lastSpacing_ || padding.left != lastPadding_.left ||
                   padding.right != lastPadding_.right || padding.top != lastPadding_.top ||
                   padding.bottom != lastPadding_.bottom;
    // Nothing returns early from here on: the whole snapshot must be refreshed, or the same
    // difference would be reported again next frame.
    lastSpacing_ = spacing;
    lastPadding_ = padding;
    size_t i = 0;
    for (Transform* child : transform().children()) {
        RectTransform* rect = Laid(child);
        // Children that are not laid out are recorded too, with height -1, so switching one on or
        // off shows as a change.
        Shape now{&child->gameObject(), rect != nullptr ? rect->sizeDelta.y : -1.0f};
        // Someone moved a laid-out child: place it again.
        if (rect != nullptr && (rect->anchorMin != Vector2(0, 1) || rect->anchorMax != Vector2(1, 1)))
            changed = true;
        if (i < shape_.size()) {
            changed = changed || !(shape_[i] == now);
            shape_[i] = now;
        } else {
            changed = true;
            shape_.push_back(now);
        }
        ++i;
    }
    // Fewer children than last time: the leftover entries are cut, or the counts would differ on
    // every later call.
    if (i != shape_.size()) {
        changed = true;
        shape_.resize(i);
    }
    return changed;
}

}  // namespace kora
