/*
 * Decides, when enabled, whether the camera's post-processing stays, and passes the player's
 * effect switches on to it while it does. The decision is made only in OnEnable, so a later change
 * of quality level takes effect here at the next enabling. The event subscription lasts from
 * OnEnable to OnDisable.
 */
#include "lobby/post_processing_detector.h"

#include "core/event_handler.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/media/post_processing.h"
#include "platform/media/quality_settings.h"

namespace kora {

KORA_COMPONENT(PostProcessingDetector) {
    d.Field("isMobile", &PostProcessingDetector::isMobile);
}

void PostProcessingDetector::OnEnable() {
    PostProcessing* effects = GetComponent<PostProcessing>();
    if (effects == nullptr) return;
    // Level 1 removes the effects and level 2 keeps them. The return skips the subscription, as
    // there is nothing left to switch.
    if (isMobile || QualitySettings::GetQualityLevel() <= 1) {
        runtime().Destroy(effects);
        return;
    }
    // Registered with this component as owner, the handle OnDisable uses to remove it. The lambda
    // captures `this`, so the subscription must not outlive the component.
    gx_EventHandler::OnEffectChange().Add(
        this, [this](const bool& chr, const bool& anti, const bool& bloom, const bool& ssao,
                     const bool& blur) { OnEffectChange(chr, anti, bloom, ssao, blur); });
}

void PostProcessingDetector::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
}

void PostProcessingDetector::OnEffectChange(bool chromaticAberration, bool antialiasing, bool bloom,
                                            bool ssao, bool motionBlur) {
    // Looked up for each event instead of being kept, since the effects component may have gone
    // since OnEnable.
    PostProcessing* effects = GetComponent<PostProcessing>();
    if (effects == nullptr) return;
    effects->chromaticAberration = chromaticAberration;
    effects->antialiasing = antialiasing;
    effects->bloom = bloom;
    effects->ambientOcclusion = ssao;
    effects->motionBlur = motionBlur;
}

}  // namespace kora
