#pragma once
// The movement stick: the finger that pressed its background steers it until lifted; the input is the
// finger's place over the background mapped to -1..1 on each axis, at most unit length, and the knob follows
// within EdgeWidth of the background's size. Other fingers pass it by.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace kora {

class gx_Joystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
  public:
    static constexpr int kFree = -2;

    bool SmoothReturn = true;
    float EdgeWidth = 0.5f;
    Color NormalColor = Color::white;
    Color PressColor = Color::white;
    float Duration = 1.0f;
    Ref<RectTransform> StickRect;
    Ref<Image> stickImage;
    Ref<Image> backImage;
    int lastId = kFree;

    Vector3 InputVector() const { return _inputVector; }
    float Horizontal() const { return _inputVector.x; }
    float Vertical() const { return _inputVector.z; }

    void Start() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

  private:
    void Steer(Vector2 screenPoint);
    void Fade(Color color, float duration);

    Vector3 _inputVector;
};

}  // namespace kora
