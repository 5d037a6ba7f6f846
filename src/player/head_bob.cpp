/*
 * Turns the object's own motion into a bob of the camera rig. Each physics step derives velocity
 * from the change in position, feeds vertical velocity changes to a damped spring and horizontal
 * speed to a stride cycle, then poses the pivot from both. The movement controller supplies the
 * running state and the grounded flag, whose changes trigger the sounds. Start must come first: it
 * inserts the pivot, finds the controller and records the starting position, without which the
 * first velocity would be a large false jump.
 */
#include "player/head_bob.h"

#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/media/audio_source.h"
#include "player/first_person_controller.h"
#include "player/rig_pivot.h"

namespace kora {

namespace {
constexpr float kTwoPi = 2 * Mathf::PI;
constexpr float kSpringLimit = 0.3f;
}  // namespace

KORA_COMPONENT(gx_HeadBob) {
    d.Field("head", &gx_HeadBob::head);
    d.Field("headBobFrequency", &gx_HeadBob::headBobFrequency);
    d.Field("headBobFrequencyRunning", &gx_HeadBob::headBobFrequencyRunning);
    d.Field("headBobHeight", &gx_HeadBob::headBobHeight);
    d.Field("headBobSwayAngle", &gx_HeadBob::headBobSwayAngle);
    d.Field("headBobSideMovement", &gx_HeadBob::headBobSideMovement);
    d.Field("bobHeightSpeedMultiplier", &gx_HeadBob::bobHeightSpeedMultiplier);
    d.Field("bobStrideSpeedLengthen", &gx_HeadBob::bobStrideSpeedLengthen);
    d.Field("jumpLandMove", &gx_HeadBob::jumpLandMove);
    d.Field("jumpLandTilt", &gx_HeadBob::jumpLandTilt);
    d.Field("jumpSound", &gx_HeadBob::jumpSound);
    d.Field("landSound", &gx_HeadBob::landSound);
    d.Field("springElastic", &gx_HeadBob::springElastic);
    d.Field("springDampen", &gx_HeadBob::springDampen);
    d.Field("springVelocityThreshold", &gx_HeadBob::springVelocityThreshold);
    d.Field("springPositionThreshold", &gx_HeadBob::springPositionThreshold);
}

void gx_HeadBob::Start() {
    // Start, not Awake: the player settings resolve their object paths in their own Start, before the pivot
    // changes the rig's hierarchy.
    if (Transform* h = head.get()) {
        // Read before the pivot goes in; it is the rest position around which the pivot later
        // moves.
        originalLocalPos = h->localPosition();
        pivot_ = &TakePlaceOf(*h, "HeadBob");
    } else {
        Debug::LogWarning("gx_HeadBob on " + name() + ": head is not set, so nothing bobs.");
    }
    character = transform().root().GetComponent<gx_FirstPersonController>();
    AudioSource* audio = GetComponent<AudioSource>();
    if (audio == nullptr) {
        audio = gameObject().AddComponent<AudioSource>();
        // Applies just to a source created here; one already on the object keeps its own setting.
        audio->playOnAwake = false;
    }
    audio_ = audio;
    prevPosition = transform().position();
    // The walking value is saved because headBobFrequency is overwritten each step when there is a
    // controller.
    DefaultFrequemcy = headBobFrequency;
}

void gx_HeadBob::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    // Velocity below divides by dt.
    if (dt <= 0) return;
    const Vector3 position = transform().position();
    const Vector3 velocity = (position - prevPosition) * (1.0f / dt);
    const Vector3 change = velocity - prevVelocity;
    prevPosition = position;
    prevVelocity = velocity;

    gx_FirstPersonController* body = character.get();
    if (body != nullptr)
        headBobFrequency = body->State == PlayerState::Running ? headBobFrequencyRunning : DefaultFrequemcy;

    // A landing that stops a 6 m/s fall gives change.y = 6, so from rest the velocity becomes -6 *
    // 0.8 = -4.8. With a 0.02 s step springPos is then -0.096, which at the default factors lowers
    // the pivot by 0.288 and tilts it by 5.76 degrees.
    springVelocity = (springVelocity - change.y - springPos * springElastic) * springDampen;
    springPos = Mathf::Clamp(springPos + springVelocity * dt, -kSpringLimit, kSpringLimit);
    // Both must be small before the spring is put to rest, since position also passes near zero in
    // mid-swing, when velocity is high.
    if (std::fabs(springVelocity) < springVelocityThreshold && std::fabs(springPos) < springPositionThreshold)
        springVelocity = springPos = 0;

    const float flat = Vector2(velocity.x, velocity.z).magnitude();
    // A zero divisor leaves the cycle where it is. At speed 5 with the defaults, 5 / (1 + 1.5) =
    // 2, and 2 / 1.5 gives about 1.33 cycles per second: stride lengthens with speed, so the cycle
    // rate grows more slowly than speed does.
    if (headBobFrequency > 0)
        headBobCycle += (flat / (1 + flat * bobStrideSpeedLengthen)) * (dt / headBobFrequency);
    const float bob = std::sin(kTwoPi * headBobCycle);
    const float sway = std::sin(kTwoPi * headBobCycle + Mathf::PI * 0.5f);
    // Squaring makes two rises per cycle, one for each foot, with a height from 0 to 0.25.
    const float bobFactor = bob * bob * 0.25f;
    // Eases over roughly a second, so lift and sway tilt don't snap when the body starts or stops.
    headBobFade = Mathf::Lerp(headBobFade, flat < 0.1f ? 0.0f : 1.0f, dt);

    if (Transform* moved = pivot_.get()) {
        const float up = springPos * jumpLandMove +
                         bobFactor * headBobHeight * headBobFade * (1 + flat * bobHeightSpeedMultiplier);
        moved->SetLocalPosition(originalLocalPos + Vector3(-headBobSideMovement * sway, up, 0));
        moved->SetLocalRotation(
            Quaternion::Euler(-springPos * jumpLandTilt, 0, sway * headBobSwayAngle * headBobFade));
    }

    if (body == nullptr) return;
    const bool grounded = body->isGrounded();
    AudioSource* audio = audio_.get();
    if (audio != nullptr) {
        if (grounded && !prevGrounded && !landSound.empty()) audio->PlayOneShot(landSound);
        if (!grounded && prevGrounded && !jumpSound.empty()) audio->PlayOneShot(jumpSound);
    }
    // Updated even without an audio source, so each change of ground contact is seen once.
    prevGrounded = grounded;
}

}  // namespace kora
