/*
 * Registers the PostProcessing switches as named fields, each bound to the member of the same
 * name; no effect is applied here.
 */
#include "platform/media/post_processing.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(PostProcessing) {
    d.Field("ambientOcclusion", &PostProcessing::ambientOcclusion);
    d.Field("motionBlur", &PostProcessing::motionBlur);
    d.Field("chromaticAberration", &PostProcessing::chromaticAberration);
    d.Field("antialiasing", &PostProcessing::antialiasing);
    d.Field("bloom", &PostProcessing::bloom);
}

}  // namespace kora
