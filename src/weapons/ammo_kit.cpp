/*
 * Gives ammunition to the local player who touches the kit, then has the item manager take the kit
 * away. The ammunition goes out as an event, and Ready blocks further takes until the kit is
 * enabled again.
 */
#include "weapons/ammo_kit.h"

#include "core/event_handler.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "weapons/item_manager.h"
#include "weapons/medical_kit.h"

namespace kora {

KORA_COMPONENT(gx_AmmoKit) {
    d.Field("Bullets", &gx_AmmoKit::Bullets);
    d.Field("Clips", &gx_AmmoKit::Clips);
    d.Field("Projectiles", &gx_AmmoKit::Projectiles);
    d.Field("PickSound", &gx_AmmoKit::PickSound);
}

void gx_AmmoKit::Awake() {
    AttachKit(*this, m_manager, typekit);
}

void gx_AmmoKit::OnEnable() {
    // A kit that is hidden and shown again becomes available once more.
    Ready = false;
}

void gx_AmmoKit::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || Ready) return;
    const auto* view = other.GetComponent<net::NetView>();
    // Another player's body touching the kit here is ignored, as that player's own client handles
    // the take. A collider without a view counts as local.
    if (view != nullptr && !view->IsMine()) return;
    // One take, one removal: touching it again before the removal arrives sends nothing more.
    Ready = true;
    Debug::Log(
        Format("Ammo kit {0} taken by {1}", gameObject().name(), net::NetworkClient::Get().NickName()));
    gx_EventHandler::OnAmmo(Bullets, Clips, Projectiles);
    if (!PickSound.empty()) AudioSource::PlayClipAtPoint(PickSound, transform().position(), 1.0f);
    gx_ItemManager* manager = m_manager.get();
    if (manager == nullptr) return;
    // Placed kits are named by their id, dropped ones by their object name.
    if (typekit == 1)
        manager->DisableNew(m_id);
    else
        manager->DestroyGO(gameObject().name());
}

}  // namespace kora
