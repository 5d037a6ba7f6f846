/*
 * Tilts the view through a pivot created in Start. Each update eases the pivot towards a roll
 * taken from the pointer and then advances any nod; a small-impact event, subscribed to only while
 * enabled, begins that nod from the pivot's current rotation.
 */
#include "player/til_head.h"

#include "core/event_handler.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"
#include "platform/media/input.h"
#include "player/rig_pivot.h"

namespace kora {

KORA_COMPONENT(gx_TilHead) {
    d.Field("smooth", &gx_TilHead::smooth);
    d.Field("tiltAngle", &gx_TilHead::tiltAngle);
    d.Field("m_time", &gx_TilHead::m_time);
    d.Field("DownAmount", &gx_TilHead::DownAmount);
}

void gx_TilHead::Start() {
    // In Start, after the player settings have resolved their paths through the rig.
    pivot_ = &TakePlaceOf(transform(), "HeadTilt");
}

void gx_TilHead::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_EventHandler::OnSmallImpact().Add(this, [this] { OnSmallImpact(); });
}

void gx_TilHead::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_EventHandler::OnSmallImpact().RemoveOwner(this);
}

void gx_TilHead::OnUpdate() {
    Transform* pivot = pivot_.get();
    if (pivot == nullptr) return;
    const float dt = Time::deltaTime();
    // The roll opposes the pointer: with tiltAngle 6 an axis value of 0.5 asks for -3 degrees, or
    // -1.5 with the secondary button held. Values beyond 1 are capped at the full angle.
    float roll = Mathf::Clamp(-Input::GetAxis("Mouse X") * tiltAngle, -tiltAngle, tiltAngle);
    if (Input::GetMouseButton(1)) roll *= 0.5f;
    pivot->SetLocalRotation(
        Quaternion::Lerp(pivot->localRotation(), Quaternion::Euler(0, 0, roll), dt * smooth));
    nods_.Advance(*pivot, dt);
}

void gx_TilHead::OnSmallImpact() {
    Transform* pivot = pivot_.get();
    // An impact can arrive before Start has made the pivot.
    if (pivot == nullptr) return;
    nods_.Begin(pivot->localRotation(), Quaternion::Euler(DownAmount, 0, 0), m_time);
}

}  // namespace kora
