/*
 * Registers the three clip lists by name with the component registry; the file has no playback
 * logic of its own.
 */
#include "player/foot_steps_library.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_FootStepsLibrary) {
    d.Field("m_FootstepSounds", &gx_FootStepsLibrary::m_FootstepSounds);
    d.Field("WatertepSounds", &gx_FootStepsLibrary::WatertepSounds);
    d.Field("MetalStepSounds", &gx_FootStepsLibrary::MetalStepSounds);
}

}  // namespace kora
