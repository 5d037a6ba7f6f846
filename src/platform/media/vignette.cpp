/*
 * Registers the Vignette settings as named fields, each bound to the member of the same name;
 * nothing is drawn here.
 */
#include "platform/media/vignette.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(Vignette) {
    d.Field("center", &Vignette::center);
    d.Field("innerDistance", &Vignette::innerDistance);
    d.Field("outerDistance", &Vignette::outerDistance);
    d.Field("falloff", &Vignette::falloff);
    d.Field("innerColor", &Vignette::innerColor);
    d.Field("outerColor", &Vignette::outerColor);
    d.Field("saturation", &Vignette::saturation);
}

}  // namespace kora
