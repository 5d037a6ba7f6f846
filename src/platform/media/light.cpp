#include "platform/media/light.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(Light) {
    d.Field("lightType", &Light::type);  // "type" names the component in content
    d.Field("color", &Light::color);
    d.Field("intensity", &Light::intensity);
    d.Field("range", &Light::range);
    d.Field("spotAngle", &Light::spotAngle);
    d.Field("shadows", &Light::shadows);
}

}  // namespace kora
