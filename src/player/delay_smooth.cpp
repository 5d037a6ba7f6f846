/*
 * Eases a transform's local rotation back to its starting value and lays a short turn over it on
 * impacts. Start records the rest pose, the event handlers begin a turn in tips_, and OnUpdate
 * applies the return first and then advances the turn on the same transform.
 */
#include "player/delay_smooth.h"

#include "core/event_handler.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"

namespace kora {

KORA_COMPONENT(gx_DelaySmooth) {
    d.Field("maxAmount", &gx_DelaySmooth::maxAmount);
    d.Field("MovementAmount", &gx_DelaySmooth::MovementAmount);
    d.Field("Smoothness", &gx_DelaySmooth::Smoothness);
    d.Field("m_time", &gx_DelaySmooth::m_time);
    d.Field("m_ReturnSpeed", &gx_DelaySmooth::m_ReturnSpeed);
    d.Field("SliderAmount", &gx_DelaySmooth::SliderAmount);
    d.Field("DownAmount", &gx_DelaySmooth::DownAmount);
}

void gx_DelaySmooth::Awake() {
    gx_ManagedBehaviour::Awake();
    amount_ = MovementAmount;
}

void gx_DelaySmooth::Start() {
    // Start, after the recoil (listed before it on the holder) has put its pivot in the holder's place.
    def = transform().localPosition();
    DefaultRot = transform().localRotation();
}

void gx_DelaySmooth::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_EventHandler::OnSmallImpact().Add(this, [this] { OnSmallImpact(); });
    gx_EventHandler::OnFall().Add(this, [this](const float& amount) { OnFall(amount); });
}

void gx_DelaySmooth::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_EventHandler::OnSmallImpact().RemoveOwner(this);
    gx_EventHandler::OnFall().RemoveOwner(this);
}

void gx_DelaySmooth::OnUpdate() {
    Transform& t = transform();
    const float dt = Time::deltaTime();
    // Each frame closes a share of the remaining angle, so the return slows near rest: with a
    // speed of 5 and dt 0.02 the share is a tenth.
    t.SetLocalRotation(Quaternion::Slerp(t.localRotation(), DefaultRot, dt * m_ReturnSpeed));
    tips_.Advance(t, dt);
}

void gx_DelaySmooth::OnSmallImpact() {
    // With the defaults the pitch is 13 and the yaw falls between -12 and 12.
    const Quaternion turn = Quaternion::Euler(DownAmount, random_.Range(-SliderAmount, SliderAmount), 0);
    tips_.Begin(transform().localRotation(), turn, m_time);
}

void gx_DelaySmooth::OnFall(float /*t_amount*/) {
    // The amount is ignored, so a fall gives the same turn as a small impact.
    OnSmallImpact();
}

}  // namespace kora
