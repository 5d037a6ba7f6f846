/*
 * Switches the five category buttons on and off together, turns the visible ones towards the
 * camera and tracks which one the pointer ray hits. ButtonOf maps an index to a reference, so
 * Active and FaceCamera can loop over 0 to 4 and skip the unset ones. ActiveButton carries the
 * result of Hover from one call to the next.
 */
#include "loadout/attachments_buttons.h"

#include "loadout/attach_button.h"
#include "loadout/customizer.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace kora {

KORA_COMPONENT(gx_AttachmentsButtons) {
    d.Field("Barrel", &gx_AttachmentsButtons::Barrel);
    d.Field("Optics", &gx_AttachmentsButtons::Optics);
    d.Field("Feeder", &gx_AttachmentsButtons::Feeder);
    d.Field("Cylinder", &gx_AttachmentsButtons::Cylinder);
    d.Field("CamoButton", &gx_AttachmentsButtons::CamoButton);
}

void gx_AttachmentsButtons::Init(gx_Customizer* customizer) {
    cacheCustomizer = Ref<gx_Customizer>(customizer);
}

// Null means either an index outside 0 to 4 or a reference that is not set; the loops here treat
// both the same way.
gx_AttachButton* gx_AttachmentsButtons::ButtonOf(int k) const {
    switch (k) {
        case 0:
            return Barrel.get();
        case 1:
            return Optics.get();
        case 2:
            return Feeder.get();
        case 3:
            return Cylinder.get();
        case 4:
            return CamoButton.get();
        default:
            return nullptr;
    }
}

void gx_AttachmentsButtons::Active(bool open) {
    for (int k = 0; k < 5; ++k)
        if (gx_AttachButton* button = ButtonOf(k)) button->gameObject().SetActive(open);
    // Hiding the buttons also drops the pick, so a button hovered earlier does not stay active
    // while it cannot be seen.
    if (!open) ActiveButton = {};
}

void gx_AttachmentsButtons::FaceCamera(const Camera& camera) {
    const Vector3 eye = camera.transform().position();
    for (int k = 0; k < 5; ++k)
        if (gx_AttachButton* button = ButtonOf(k);
            button != nullptr && button->gameObject().activeInHierarchy())
            button->transform().LookAt(eye);
}

void gx_AttachmentsButtons::Hover(const Camera& camera) {
    const Ray ray = camera.ScreenPointToRay(Input::mousePosition());
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, hit, 1000.0f)) {
        ActiveButton = {};
        return;
    }
    GameObject* object = hit.gameObject();
    // The component is looked up on the object the hit reports, not on its parents or children.
    gx_AttachButton* button = object != nullptr ? object->GetComponent<gx_AttachButton>() : nullptr;
    if (button != nullptr && button != ActiveButton.get()) ActiveButton = Ref<gx_AttachButton>(button);
}

}  // namespace kora
