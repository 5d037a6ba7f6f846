/*
 * Registers the fields under string keys; fillAmount is bound as the raw member, so a value
 * written this way skips SetFillAmount and is clamped when fill() reads it.
 */
#include "platform/ui/image.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(Image) {
    d.Field("sprite", &Image::sprite);
    d.Field("type", &Image::type);
    d.Field("fillMethod", &Image::fillMethod);
    d.Field("fillOrigin", &Image::fillOrigin);
    d.Field("fillClockwise", &Image::fillClockwise);
    d.Field("fillAmount", &Image::fillAmount);
    d.Field("preserveAspect", &Image::preserveAspect);
    d.Field("color", &Image::color);
    d.Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace kora
