/*
 * Announces this object to the compass through the event hub, identified by its transform, and
 * later reports its visibility and destruction. MarkSet guards those later events, so an object
 * that has not registered raises none.
 */
#include "hud/compass_mark.h"

#include "hud/compass_mark_event.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/transform.h"

namespace kora {

KORA_COMPONENT(gx_CompassMark) {
    d.Field("m_ActivationType", &gx_CompassMark::m_ActivationType);
    d.Field("Icon", &gx_CompassMark::Icon);
    d.Field("IconColor", &gx_CompassMark::IconColor);
}

void gx_CompassMark::Start() {
    if (m_ActivationType == ActivationType::AtStart) Register();
}

void gx_CompassMark::OnEnable() {
    if (MarkSet) CompassMarkEvent::ShowMark(&transform(), true);
}

void gx_CompassMark::OnDisable() {
    if (MarkSet) CompassMarkEvent::ShowMark(&transform(), false);
}

void gx_CompassMark::OnDestroy() {
    if (MarkSet) CompassMarkEvent::DestroyMark(&transform());
}

void gx_CompassMark::OnTriggerEnter(Collider& /*other*/) {
    if (m_ActivationType == ActivationType::OnEnter && !MarkSet) Register();
}

void gx_CompassMark::Register() {
    CompassMark mark;
    mark.Target = &transform();
    mark.Icon = Icon;
    mark.IconColor = IconColor;
    CompassMarkEvent::SetCompassMark(mark);
    // Records that the event was raised, not that a strip took the mark; it also stops later
    // trigger entries from registering again.
    MarkSet = true;
}

}  // namespace kora
