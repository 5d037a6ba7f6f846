#pragma once
// A value between minValue and maxValue, optionally whole numbers; pressing or dragging sets it from the
// pointer's place along the slider's own rectangle. Write through SetValue to clamp and notify.

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace kora {

class Slider : public Selectable, public DragHandler {
  public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    Direction direction = Direction::LeftToRight;
    UIEvent<float> onValueChanged;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetMinValue(float v);
    void SetMaxValue(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Awake() override;

  private:
    float Constrain(float v) const;
    void SetFromPointer(Vector2 screenPoint);
};

}  // namespace kora
