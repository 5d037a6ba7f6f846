/*
 * Registers this image's fields under string keys, including color and raycastTarget, which it
 * inherits from Graphic.
 */
#include "platform/ui/render_target_image.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(RenderTargetImage) {
    d.Field("renderTarget", &RenderTargetImage::renderTarget);
    d.Field("uvRect", &RenderTargetImage::uvRect);
    d.Field("color", &RenderTargetImage::color);
    d.Field("raycastTarget", &RenderTargetImage::raycastTarget);
}

}  // namespace kora
