/*
 * Hides taken fixed kits for a while and destroys dropped ones, on all clients alike. DisableNew
 * and DestroyGO only send; the work happens in DisableGO and DestroyGOSync when the call arrives.
 * Hidden kits wait in m_Objects with their remaining seconds at the same index in m_info, and
 * OnUpdate counts them down and shows them again.
 */
#include "weapons/item_manager.h"

#include <algorithm>

#include "core/rpc_sender.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/media/audio_source.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "weapons/ammo_kit.h"
#include "weapons/medical_kit.h"

namespace kora {

KORA_COMPONENT(gx_ItemManager) {
    d.Field("TimeToRespawn", &gx_ItemManager::TimeToRespawn);
    d.Field("PickSound", &gx_ItemManager::PickSound);
}
KORA_RPC(gx_ItemManager, DisableGO);
KORA_RPC(gx_ItemManager, DestroyGOSync);

gx_ItemManager* gx_ItemManager::Instance() {
    return FindMatchInstance<gx_ItemManager>();
}

void gx_ItemManager::Awake() {
    gx_ManagedBehaviour::Awake();
    std::vector<gx_MedicalKit*> medical;
    std::vector<gx_AmmoKit*> ammo;
    gameObject().GetComponentsInChildren(medical, true);
    gameObject().GetComponentsInChildren(ammo, true);
    for (gx_MedicalKit* kit : medical) {
        // Both loops draw from one counter, so an id is unique across medical and ammo kits.
        // Clients agree on the ids only if they find the same kits in the same order, and
        // DisableGO depends on that.
        kit->m_id = each_id++;
        m_allmedkit.emplace_back(kit);
    }
    for (gx_AmmoKit* kit : ammo) {
        kit->m_id = each_id++;
        m_allammo.emplace_back(kit);
    }
}

void gx_ItemManager::DisableNew(int t_id) {
    // Buffered, so a player who joins later also receives the take and does not see a kit that is
    // still hidden for the others.
    if (net::NetView* view = networkView()) view->RPC("DisableGO", net::RpcTarget::AllBuffered, t_id);
}

void gx_ItemManager::DisableGO(int m_id, const net::MessageInfo& info) {
    GameObject* kit = nullptr;
    for (const Ref<gx_MedicalKit>& k : m_allmedkit)
        if (k.get() != nullptr && k.get()->m_id == m_id) {
            kit = &k.get()->gameObject();
            break;
        }
    if (kit == nullptr)
        for (const Ref<gx_AmmoKit>& k : m_allammo)
            if (k.get() != nullptr && k.get()->m_id == m_id) {
                kit = &k.get()->gameObject();
                break;
            }
    if (kit == nullptr) {
        RpcSender::Refuse(info, "DisableGO", "no fixed kit with that id");
        return;
    }
    // A replayed take counts from when it was sent: a kit that came back long ago stays.
    float remaining = TimeToRespawn;
    // With TimeToRespawn at 20, a take sent 8 s ago leaves 12 s, while one sent 25 s ago gives -5
    // and the kit stays visible. The max with 0 keeps a send time ahead of the local clock from
    // lengthening the wait.
    if (info.replayed)
        remaining -=
            static_cast<float>(std::max(0.0, net::NetworkClient::Get().Time() - info.SentServerTime));
    if (remaining <= 0) return;
    if (!PickSound.empty() && !info.replayed)
        AudioSource::PlayClipAtPoint(PickSound, kit->transform().position());
    // The two lists must grow and shrink together, as the index is all that links a kit to its
    // time.
    m_Objects.emplace_back(kit);
    m_info.push_back(remaining);
    kit->SetActive(false);
}

void gx_ItemManager::DestroyGO(const std::string& t_name) {
    if (net::NetView* view = networkView()) view->RPC("DestroyGOSync", net::RpcTarget::All, t_name);
}

void gx_ItemManager::DestroyGOSync(std::string GOname, const net::MessageInfo& info) {
    // Only a dropped kit under this manager: a name never reaches any other object.
    for (Transform* child : transform().children()) {
        GameObject& go = child->gameObject();
        if (go.name() != GOname) continue;
        const gx_MedicalKit* medical = go.GetComponent<gx_MedicalKit>();
        const gx_AmmoKit* ammo = go.GetComponent<gx_AmmoKit>();
        // A fixed kit that happens to have the same name is passed over and the search goes on. At
        // most one kit is destroyed per call.
        if ((medical != nullptr && medical->typekit == 2) || (ammo != nullptr && ammo->typekit == 2)) {
            runtime().Destroy(&go);
            return;
        }
    }
    RpcSender::Refuse(info, "DestroyGOSync", "no dropped kit of that name");
}

void gx_ItemManager::EnableAgain(GameObject& object) {
    object.SetActive(true);
}

void gx_ItemManager::OnUpdate() {
    const float dt = Time::deltaTime();
    // The index advances only when an entry stays. After an erase the next entry slides into
    // position i: if entry 0 of three expires, the old entry 1 is handled next at index 0.
    for (size_t i = 0; i < m_info.size();) {
        m_info[i] -= dt;
        if (m_info[i] > 0) {
            ++i;
            continue;
        }
        // A kit destroyed while hidden yields null here; its entry is simply dropped.
        if (GameObject* kit = m_Objects[i].get()) EnableAgain(*kit);
        m_Objects.erase(m_Objects.begin() + static_cast<std::ptrdiff_t>(i));
        m_info.erase(m_info.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace kora
