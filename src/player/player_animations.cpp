/*
 * Runs the body animation of one player from values other code writes into the public fields.
 * OnUpdate turns the velocity into smoothed animator parameters each frame and, where a step
 * source exists, advances the footstep cycle through StepCycle, which calls PlayFootStep. Hits,
 * shots and weapon changes arrive as separate calls and go straight to the animator. A missing
 * animator silences the animation part only: counters, cached weapon and footsteps carry on.
 */
#include "player/player_animations.h"

#include "core/game_data.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/foot_steps_library.h"
#include "player/player_state.h"

namespace kora {

KORA_COMPONENT(gx_PlayerAnimations) {
    d.Field("m_Update", &gx_PlayerAnimations::m_Update);
    d.Field("m_animator", &gx_PlayerAnimations::m_animator);
    d.Field("FootStepLibrary", &gx_PlayerAnimations::FootStepLibrary);
    d.Field("m_StepInterval", &gx_PlayerAnimations::m_StepInterval);
    d.Field("m_RunStepInterval", &gx_PlayerAnimations::m_RunStepInterval);
}

void gx_PlayerAnimations::Awake() {
    gx_ManagedBehaviour::Awake();
    if (!m_animator) m_animator = GetComponent<Animator>();
    lastYRotation = transform().root().eulerAngles().y;
    if (!FootStepLibrary)
        FootStepLibrary = transform().root().gameObject().GetComponent<gx_FootStepsLibrary>();
    const gx_GameData* data = gx_GameData::Instance();
    // Having a StepSource is what turns footsteps on: OnUpdate runs the cycle only when it is set,
    // so PlayFootStep uses it without a null check.
    if (data != nullptr && data->CalculateNetworkFootSteps && !StepSource) {
        AudioSource* source = gameObject().AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 1;
        source->maxDistance = 15;
        StepSource = Ref<AudioSource>(source);
    }
}

Animator* gx_PlayerAnimations::Anim() {
    return m_animator.get();
}

void gx_PlayerAnimations::OnUpdate() {
    if (!m_Update) return;
    const float dt = Time::deltaTime();
    const Transform& root = transform().root();
    localVelocity = root.InverseTransformDirection(velocity);
    // The vertical part is dropped for the blend values only; movementSpeed below still uses the
    // full velocity, so a fall counts as speed.
    localVelocity.y = 0;
    vertical = Mathf::Lerp(vertical, localVelocity.z, dt * 10);
    horizontal = Mathf::Lerp(horizontal, localVelocity.x, dt * 10);
    const float yaw = root.eulerAngles().y;
    // The reference yaw is renewed on even frames, just before the comparison, so turnSpeed is
    // zero on those. A steady turn of 3 degrees a frame reads 3, 0, 3, 0, and TurnLerp smooths the
    // alternation out.
    if (++frame_ % 2 == 0) lastYRotation = yaw;
    turnSpeed = Mathf::DeltaAngle(lastYRotation, yaw);
    TurnLerp = Mathf::Lerp(TurnLerp, turnSpeed, dt * 7);
    movementSpeed = velocity.magnitude();
    if (StepSource) StepCycle(dt);
    Animator* a = Anim();
    if (a == nullptr) return;
    a->SetFloat("Vertical", vertical);
    a->SetFloat("Horizontal", horizontal);
    a->SetFloat("Speed", movementSpeed);
    a->SetFloat("Turn", TurnLerp);
    a->SetBool("isGround", grounded);
    a->SetInteger("UpperState", FPState == kFireAiming ? kFiring : FPState);
}

void gx_PlayerAnimations::StepCycle(float dt) {
    // Frame time rather than the physics step: the cycle runs once per frame.
    if (velocity.sqrMagnitude() > 1)
        m_StepCycle +=
            dt * (movementSpeed +
                  (state == static_cast<int>(PlayerState::Walking) ? 0.33f : 0.38f) * movementSpeed);
    // The cycle and its threshold both only grow. Walking at speed 4 adds 4 * 1.33 = 5.32 units a
    // second, so an interval of 2.3 gives a step about every 0.43 s.
    if (m_StepCycle <= m_NextStep) return;
    m_NextStep =
        m_StepCycle + (state == static_cast<int>(PlayerState::Running) ? m_RunStepInterval : m_StepInterval);
    // The threshold has already moved on, so a step due in mid-air is skipped rather than played
    // on landing.
    if (grounded || state == static_cast<int>(PlayerState::Climbing)) PlayFootStep();
}

void gx_PlayerAnimations::PlayFootStep() {
    gx_FootStepsLibrary* library = FootStepLibrary.get();
    if (library == nullptr) return;
    std::vector<std::string>* clips = &library->MetalStepSounds;
    // Climbing keeps the metal clips chosen above and needs no ray, as there may be no ground
    // below.
    if (state != static_cast<int>(PlayerState::Climbing)) {
        RaycastHit hit;
        const Transform& root = transform().root();
        // The root's own layer is masked out, so the ray, which starts 0.1 above the root's
        // position, does not stop at the player's own colliders on that layer.
        const int mask = Physics::AllLayers & ~(1 << root.gameObject().layer());
        std::string_view tag = "none";
        if (Physics::Raycast(root.position() + Vector3::up * 0.1f, Vector3::down, hit, 10.0f, mask,
                             QueryTriggerInteraction::Ignore) &&
            hit.gameObject() != nullptr)
            tag = hit.gameObject()->tag();
        clips = tag == "Water"   ? &library->WatertepSounds
                : tag == "Metal" ? &library->MetalStepSounds
                                 : &library->m_FootstepSounds;
    }
    // As the owner's controller picks them: never the last clip again; one clip every time; none, silence.
    if (clips->empty()) return;
    size_t n = 0;
    if (clips->size() > 1) n = static_cast<size_t>(Random::Range(1, static_cast<int>(clips->size())));
    StepSource.get()->PlayOneShot((*clips)[n]);
    // The clip just played moves to slot 0, which the draw from 1 upwards leaves out next time.
    // This reorders the library's own list, not a copy.
    std::swap((*clips)[n], (*clips)[0]);
}

void gx_PlayerAnimations::OnGetHit() {
    ++HitCount;
    HitType = Random::value() < 0.5f;
    Animator* a = Anim();
    if (a == nullptr) return;
    a->SetTrigger("Hit");
    const char* state = HitType ? "Left Hit" : "Right Hit";
    if (a->HasState(state, 2)) a->Play(state, 2, 0);
}

void gx_PlayerAnimations::OnWeaponBlock(bool blocked) {
    // The flag is kept apart from cacheWeaponType, so unblocking restores the weapon, even one
    // that SetNetworkWeapon stored during the block.
    weaponsBlocked_ = blocked;
    if (Animator* a = Anim()) a->SetInteger("GunType", blocked ? -1 : static_cast<int>(cacheWeaponType));
}

void gx_PlayerAnimations::PlayFireAnimation(GunType type) {
    const char* state = type == GunType::Machinegun ? "RifleFire"
                        : type == GunType::Pistol   ? "PistolFire"
                        : type == GunType::Knife    ? "FireKnife"
                                                    : nullptr;
    // Other weapon types have no fire state here and are not counted in FireCount.
    if (state == nullptr) return;
    ++FireCount;
    Animator* a = Anim();
    if (a != nullptr && a->HasState(state, 1)) a->Play(state, 1, 0);
}

void gx_PlayerAnimations::SetNetworkWeapon(GunType type) {
    cacheWeaponType = type;
    if (Animator* a = Anim()) a->SetInteger("GunType", weaponsBlocked_ ? -1 : static_cast<int>(type));
}

}  // namespace kora
