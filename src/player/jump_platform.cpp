/*
 * Passes JumpForce to the controller of a tagged player entering the trigger, then plays the
 * optional sound at the pad.
 */
#include "player/jump_platform.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/media/audio_source.h"
#include "platform/physics/collider.h"
#include "player/first_person_controller.h"

namespace kora {

KORA_COMPONENT(gx_JumpPlatform) {
    d.Field("JumpForce", &gx_JumpPlatform::JumpForce);
    d.Field("JumpSound", &gx_JumpPlatform::JumpSound);
}

void gx_JumpPlatform::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // Looked up on the object of the entering collider itself, so a tagged collider without its
    // own controller is ignored.
    gx_FirstPersonController* motor = other.GetComponent<gx_FirstPersonController>();
    if (motor == nullptr) return;
    motor->PlatformJump(JumpForce);
    if (!JumpSound.empty()) AudioSource::PlayClipAtPoint(JumpSound, transform().position());
}

}  // namespace kora
