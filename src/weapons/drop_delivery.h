#pragma once
// A kit drop on its way: a beacon at the called position, its light line and circle growing for 2 s, then a
// package falling from 500 m for `DeliveryTime` with the countdown shown, then the kit where it lands.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/media/line_renderer.h"
#include "platform/ui/world_text.h"

namespace kora {

class gx_DropDelivery : public Component {
  public:
    static constexpr float kDropHeight = 500;

    Ref<Transform> PackageHolder;
    Ref<Transform> CircleTransform;
    TemplateRef DeliveryEffect;
    Ref<WorldText> TimeText;  // the countdown over the beacon
    AnimationCurve DropCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve LineExpandCurve = AnimationCurve::Linear(0, 0, 1, 1);
    std::string DropSound;
    float DeliveryTime = 10;
    TemplateRef InstanceTemplate;
    Ref<LineRenderer> lineRender;

    // Starts the delivery; the landed kit is named `kitName` (alike on every client).
    void Dispatch(Vector3 position, float deliveryTime, const TemplateRef& kit, std::string kitName);

  private:
    Sequence Deliver();
    std::string kitName_;
};

}  // namespace kora
