/*
 * Turns a key press or the touch kit button into a thrown marker that carries a kit id and a
 * delay. Both inputs meet in Throw(), which checks ownership, the remaining amount and the
 * template before ThrowCaller() spawns the marker. The player class that decides the kit comes
 * from the room menu on the first update.
 */
#include "weapons/throw_kits.h"

#include "core/game_data.h"
#include "match/room_menu.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/media/audio_source.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/physics/rigidbody.h"
#include "player/touch_helper.h"
#include "weapons/drop_caller.h"

namespace kora {

KORA_COMPONENT(gx_ThrowKits) {
    d.Field("ThrowKey", &gx_ThrowKits::ThrowKey);
    d.Field("AmountOfKits", &gx_ThrowKits::AmountOfKits);
    d.Field("ForceImpulse", &gx_ThrowKits::ForceImpulse);
    d.Field("CallDelay", &gx_ThrowKits::CallDelay);
    d.Field("DropCallerTemplate", &gx_ThrowKits::DropCallerTemplate);
    d.Field("InstancePoint", &gx_ThrowKits::InstancePoint);
    d.Field("SpawnSound", &gx_ThrowKits::SpawnSound);
}

int gx_ThrowKits::KitFor(PlayerClass pc) {
    return pc == PlayerClass::Assault || pc == PlayerClass::Recon ? 1 : 0;
}

void gx_ThrowKits::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // The subscription is registered under this object, so that OnDisable can take it off again
    // with RemoveOwner; a lambda left behind would still call into this component.
    gx_TouchHelper::OnKit().Add(this, [this] { OnMobileClick(); });
}

void gx_ThrowKits::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_TouchHelper::OnKit().RemoveOwner(this);
}

void gx_ThrowKits::OnUpdate() {
    // The menu is asked once only. With no menu at that moment, m_class keeps the value it has.
    if (!classTaken_) {
        if (const gx_RoomMenu* menu = gx_RoomMenu::Instance()) m_class = menu->PlayerClass;
        classTaken_ = true;
    }
    if (!Input::GetKeyDown(ThrowKey)) return;
    if (const gx_GameData* data = gx_GameData::Instance(); data != nullptr && data->isChating) return;
    Throw();
}

void gx_ThrowKits::OnMobileClick() {
    Throw();
}

void gx_ThrowKits::Throw() {
    // Only the owner's copy calls drops.
    if (const auto* view = transform().root().gameObject().GetComponent<net::NetView>();
        view != nullptr && !view->IsMine())
        return;
    // ThrowCaller counts down without a test of its own, so the stop at zero is here.
    if (AmountOfKits <= 0 || DropCallerTemplate.empty()) return;
    ThrowCaller(KitFor(m_class));
}

void gx_ThrowKits::ThrowCaller(int id) {
    --AmountOfKits;
    const Transform* from = InstancePoint.get() != nullptr ? InstancePoint.get() : &transform();
    GameObject* marker = Instantiate(DropCallerTemplate, from->position(), Quaternion::identity);
    if (marker == nullptr) return;
    if (auto* caller = marker->GetComponent<gx_DropCaller>()) caller->SetUp(id, CallDelay);
    // The push follows this object's forward direction; InstancePoint gives only the starting
    // position.
    if (auto* body = marker->GetComponent<Rigidbody>()) body->AddForce(transform().forward() * ForceImpulse);
    if (!SpawnSound.empty()) AudioSource::PlayClipAtPoint(SpawnSound, transform().position());
}

}  // namespace kora
