/*
 * On waking, a kit finds its item manager and settles whether it counts as placed or dropped; a
 * later trigger contact uses that result to choose how the take is announced. Contacts by another
 * client's player are ignored, so one take gives one heal event and one announcement. The kit does
 * not hide or remove itself when taken but leaves that to the manager.
 */
#include "weapons/medical_kit.h"

#include "core/event_handler.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "player/player_damage_manager.h"
#include "weapons/item_manager.h"

namespace kora {

KORA_COMPONENT(gx_MedicalKit) {
    d.Field("m_amount", &gx_MedicalKit::m_amount);
}

bool AttachKit(Component& kit, Ref<gx_ItemManager>& manager, int& typekit) {
    GameObject& go = kit.gameObject();
    // Has to be asked before SetParent below: afterwards a dropped kit has the manager above it
    // too and would pass for a placed one.
    if (auto* own = go.GetComponentInParent<gx_ItemManager>()) {
        manager = Ref<gx_ItemManager>(own);
        typekit = 1;
        return true;
    }
    GameObject* holder = GameObject::FindWithTag("ItemManager");
    gx_ItemManager* found = holder != nullptr ? holder->GetComponent<gx_ItemManager>() : nullptr;
    if (found == nullptr) {
        Debug::LogError("need to have a ItemManager in the scene");
        kit.runtime().Destroy(&go);
        return false;
    }
    go.transform().SetParent(&found->transform(), true);
    manager = Ref<gx_ItemManager>(found);
    typekit = 2;
    // Dropped kits are removed by name, so unnamed ones get a counter: at 3 the clone becomes
    // "Kit3" and the next one "Kit4".
    if (go.name().ends_with("(Clone)")) go.SetName("Kit" + std::to_string(found->CurrentCount++));
    return true;
}

void gx_MedicalKit::Awake() {
    AttachKit(*this, m_manager, typekit);
}

void gx_MedicalKit::OnEnable() {
    // A placed kit comes back by being enabled again; with the flag still set it could not be
    // taken a second time.
    Alredy = false;
}

void gx_MedicalKit::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    const auto* view = other.GetComponent<net::NetView>();
    if (view != nullptr && !view->IsMine()) return;
    auto* damage = other.transform().root().gameObject().GetComponent<gx_PlayerDamageManager>();
    if (damage == nullptr) {
        Debug::Log("can't get damage");
        return;
    }
    if (damage->health >= damage->maxHealth || Alredy) return;
    // Set before the event goes out, so another contact while the kit is still there heals nobody
    // twice.
    Alredy = true;
    Debug::Log(
        Format("Medical kit {0} taken by {1}", gameObject().name(), net::NetworkClient::Get().NickName()));
    gx_EventHandler::PickUpEvent(m_amount);
    gx_ItemManager* manager = m_manager.get();
    if (manager == nullptr) return;
    if (typekit == 1)
        manager->DisableNew(m_id);
    else
        manager->DestroyGO(gameObject().name());
}

}  // namespace kora
