/*
 * Carries weapon drops and takes between the clients. TrownGun and SendPickUp only send a call
 * through the match object's view; the pick-up is made or removed when that call arrives as
 * TrowGunRPC or PickUp, on the sending client too. The object's name ties the two halves together:
 * a drop builds the same name on every client, and a take finds the object by it. The pick-up
 * event is raised only on the client of the player who took the weapon.
 */
#include "weapons/pick_gun_manager.h"

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/pick_up_info.h"
#include "core/rpc_sender.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace kora {

KORA_COMPONENT(gx_PickGunManager) {
    d.Field("ForceImpulse", &gx_PickGunManager::ForceImpulse);
}
// The senders below give these methods by name as text, so a rename has to be made in both places.
KORA_RPC(gx_PickGunManager, TrowGunRPC);
KORA_RPC(gx_PickGunManager, PickUp);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

std::string WithoutClone(std::string name) {
    const std::string clone = "(Clone)";
    if (const size_t at = name.find(clone); at != std::string::npos) name.erase(at, clone.size());
    return name;
}

}  // namespace

gx_PickGunManager* gx_PickGunManager::Instance() {
    return FindMatchInstance<gx_PickGunManager>();
}

void gx_PickGunManager::TrownGun(int id, Vector3 point, const std::vector<int>& info, bool AutoDestroy) {
    net::NetView* view = networkView();
    if (view == nullptr || info.size() < 2) return;
    // The thrower's view id goes along as a third number, so that receivers can find the body and
    // check who owns it.
    const std::vector<int> data = {info[0], info[1], gx_GameManager::Shared().m_view};
    // A counter, not a random number: two drops of one thrower never share a name.
    const std::string prefix = Client().NickName() + std::to_string(thrown_);
    thrown_ = (thrown_ + 1) % 9999;
    view->RPC("TrowGunRPC", net::RpcTarget::AllViaServer, id, point, prefix, data, AutoDestroy);
}

void gx_PickGunManager::TrowGunRPC(int id, Vector3 point, std::string prefix, std::vector<int> info,
                                   bool AutoDestroy, const net::MessageInfo& msg) {
    // The size test also covers the reads of info[0] and info[1] further down.
    net::NetView* thrower = info.size() == 3 ? Client().FindView(info[2]) : nullptr;
    if (thrower == nullptr) {
        RpcSender::Refuse(msg, "TrowGunRPC", "no thrower with that view");
        return;
    }
    // Ownership is checked on the thrower's view, not on this manager's, because every player's
    // drops go through the manager's view.
    if (!RpcSender::IsOwner(msg, *thrower, "TrowGunRPC")) return;
    gx_GameData* data = gx_GameData::Instance();
    // The id is used directly as an index into AllWeapons, and a negative one would turn into a
    // huge index in the cast below.
    if (data == nullptr || id < 0 || id >= static_cast<int>(data->AllWeapons.size())) {
        RpcSender::Refuse(msg, "TrowGunRPC", "no such weapon");
        return;
    }
    const gx_GunInfo& gun = data->AllWeapons[static_cast<size_t>(id)];
    if (gun.PickUpTemplate.name.empty()) {
        Debug::LogError(gun.Name + " has no pick-up template, so it cannot be thrown.");
        return;
    }
    GameObject* made = Instantiate(gun.PickUpTemplate, point, Quaternion::identity, &transform());
    if (made == nullptr) return;
    // With nickname "Guest" and a counter of 7, "Rifle(Clone)" becomes "RifleGuest7" on each
    // client, the name a later take has to send.
    made->SetName(WithoutClone(made->name()) + prefix);
    auto* pickUp = made->GetComponent<gx_GunPickUp>();
    if (pickUp != nullptr) {
        pickUp->Info.Clips = info[0];
        pickUp->Info.Bullets = info[1];
        pickUp->AutoDestroy = AutoDestroy;
    }
    Collider* own = made->GetComponent<Collider>();
    if (own != nullptr) {
        std::vector<Collider*> colliders;
        thrower->gameObject().GetComponentsInChildren<Collider>(colliders, true);
        // The weapon can appear inside the thrower's body, where the colliders would otherwise
        // push each other apart.
        for (Collider* c : colliders)
            Physics::IgnoreCollision(*c, *own);
    }
    if (auto* body = made->GetComponent<Rigidbody>())
        body->AddForce(thrower->transform().forward() * ForceImpulse);
}

void gx_PickGunManager::SendPickUp(const std::string& n, int id, const m_Info& gp) {
    net::NetView* view = networkView();
    if (view == nullptr) return;
    // Buffered, so a joiner's copies of placed pick-ups that were taken go too.
    view->RPC("PickUp", net::RpcTarget::AllBufferedViaServer, n, id, std::vector<int>{gp.Clips, gp.Bullets});
}

void gx_PickGunManager::PickUp(std::string mName, int id, std::vector<int> info,
                               const net::MessageInfo& msg) {
    GameObject* object = GameObject::Find(mName);
    gx_GunPickUp* pickUp = object != nullptr ? object->GetComponent<gx_GunPickUp>() : nullptr;
    // A missing object is let through to the next check, as it is a normal result of two takes
    // close together. An object that is there but is the wrong thing gets the call refused.
    if (object != nullptr && (pickUp == nullptr || pickUp->GunID != id)) {
        RpcSender::Refuse(msg, "PickUp", "\"" + mName + "\" is no pick-up of weapon " + std::to_string(id));
        return;
    }
    if (pickUp == nullptr || pickUp->Taken) {
        // Taken a moment earlier by someone else, or a replay for a thrown pick-up this client never had.
        if (!msg.replayed) Debug::LogError("This Gun does not exist in this scene");
        return;
    }
    (void)info;  // the taker gets what the pick-up carries on every client, not what the call claims
    // Marked before the object is destroyed, so a second call that still finds it by name stops at
    // the check above.
    pickUp->Taken = true;
    if (msg.Sender == Client().LocalPlayer()) {
        // The event hands out the object itself, so it has to be raised before Destroy.
        gx_OnPickUpInfo e;
        e.ID = id;
        e.ItemObject = object;
        e.Clips = pickUp->Info.Clips;
        e.Bullets = pickUp->Info.Bullets;
        gx_EventHandler::ePickUpGun(e);
    }
    Destroy(object);
}

}  // namespace kora
