/*
 * Each update turns the agent's world velocity and the body's yaw into smoothed animator floats.
 * This goes on until Ragdolled sets `ragdolled`, which stops the updates for good and hands the
 * body parts from the animator to physics. Awake makes those parts kinematic, so physics doesn't
 * move them while the bot lives.
 */
#include "bots/ai_animation.h"

#include "bots/ai_hit_box.h"
#include "bots/ai_shooter_agent.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/media/animator.h"
#include "platform/physics/rigidbody.h"

namespace kora {

KORA_COMPONENT(gx_AIAnimation) {
    d.Field("Weight", &gx_AIAnimation::Weight);
    d.Field("Body", &gx_AIAnimation::Body);
    d.Field("Head", &gx_AIAnimation::Head);
    d.Field("mRigidBody", &gx_AIAnimation::mRigidBody);
    d.Field("HitBoxes", &gx_AIAnimation::HitBoxes);
}

void gx_AIAnimation::Awake() {
    gx_ManagedBehaviour::Awake();
    m_animator = GetComponent<Animator>();
    // Only the direct parent is asked for the agent; without one `velocity` keeps its last value
    // and `headTarget` stays put.
    if (Transform* up = transform().parent()) AI = up->gameObject().GetComponent<gx_AIShooterAgent>();
    for (const Ref<Rigidbody>& r : mRigidBody)
        if (Rigidbody* body = r.get()) body->isKinematic = true;
}

void gx_AIAnimation::OnUpdate() {
    if (ragdolled) return;
    const float dt = Time::deltaTime();
    if (const gx_AIShooterAgent* agent = AI.get()) velocity = agent->vel;
    localVelocity = transform().InverseTransformDirection(velocity);
    localVelocity.y = 0;
    // Each update closes part of the gap: at dt 0.02 the factor is 0.2, so going from 0 towards 5
    // gives 1 first.
    vertical = Mathf::Lerp(vertical, localVelocity.z, 10 * dt);
    horizontal = Mathf::Lerp(horizontal, localVelocity.x, 10 * dt);
    // The flag flips each update. When it turns true the yaw is stored and the difference is 0; on
    // the next update the difference is the degrees turned since. TurnLerp smooths the
    // alternation.
    parent = !parent;
    const float yaw = transform().eulerAngles().y;
    if (parent) lastYRotation = yaw;
    turnSpeed = Mathf::DeltaAngle(lastYRotation, yaw);
    TurnLerp = Mathf::Lerp(TurnLerp, turnSpeed, 7 * dt);
    movementSpeed = velocity.magnitude();
    Animator* anim = m_animator.get();
    if (anim == nullptr) return;
    anim->SetFloat("Vertical", vertical);
    anim->SetFloat("Horizontal", horizontal);
    anim->SetFloat("Speed", movementSpeed);
    anim->SetFloat("Turn", TurnLerp);
    anim->SetBool("isGround", true);
    if (const gx_AIShooterAgent* agent = AI.get())
        if (const Transform* target = agent->Target.get())
            headTarget = Vector3::Lerp(headTarget, target->position(), 7 * dt);
}

void gx_AIAnimation::OnGetHit() {
    if (Animator* anim = m_animator.get())
        anim->Play(Random::Range(0, 2) == 0 ? "Right Hit" : "Left Hit", 2, 0.0f);
}

void gx_AIAnimation::Ragdolled(Vector3 from) {
    if (ragdolled) return;
    ragdolled = true;
    if (Animator* anim = m_animator.get()) anim->SetEnabled(false);
    const Vector3 d = transform().localPosition() - from;
    for (const Ref<Rigidbody>& r : mRigidBody) {
        Rigidbody* body = r.get();
        if (body == nullptr) continue;
        // A kinematic body ignores forces, so this switch has to come before the push.
        body->isKinematic = false;
        body->AddForceAtPosition(d * 12.0f, d);
    }
}

}  // namespace kora
