/*
 * Prepares a player object according to whose copy it is on this client. Awake names it from the
 * view's owner, then Start takes either a remote branch, which returns early, or a local one; each
 * disables the scripts and hides the objects meant for the other kind, then sets team and tag.
 * Only the remote branch announces the body through the event handler, and announced_ carries that
 * fact to OnDestroy, which withdraws it.
 */
#include "player/player_settings.h"

#include <typeindex>

#include "core/event_handler.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "player/body_part_manager.h"
#include "player/player_damage_manager.h"

namespace kora {

KORA_COMPONENT(gx_PlayerSettings) {
    d.Field("LocalObjects", &gx_PlayerSettings::LocalObjects);
    d.Field("RemoteObjects", &gx_PlayerSettings::RemoteObjects);
    d.Field("PlayerCamera", &gx_PlayerSettings::PlayerCamera);
    d.Field("LocalOnlyScripts", &gx_PlayerSettings::LocalOnlyScripts);
    d.Field("RemoteOnlyScripts", &gx_PlayerSettings::RemoteOnlyScripts);
    d.Field("FlagPosition", &gx_PlayerSettings::FlagPosition);
}

// Splits each entry at its last colon: "FirstPerson:gx_AutoWeaponFire" gives the path
// "FirstPerson" and the type "gx_AutoWeaponFire". An entry without a colon is all type and is
// looked up on the root.
void gx_PlayerSettings::DisableScripts(const std::vector<std::string>& list) {
    for (const std::string& entry : list) {
        const size_t colon = entry.rfind(':');
        const std::string path = colon == std::string::npos ? std::string() : entry.substr(0, colon);
        const std::string type = colon == std::string::npos ? entry : entry.substr(colon + 1);
        Transform* at = path.empty() || path == "." ? &transform() : transform().Find(path);
        const ComponentType* info = TypeRegistry::Instance().FindComponent(type);
        bool found = false;
        // The exact runtime type has to match, so a subclass of the listed type stays enabled. The
        // loop does not stop at the first hit: several components of that type on the object are
        // all disabled.
        if (at != nullptr && info != nullptr)
            for (const auto& c : at->gameObject().components())
                if (std::type_index(typeid(*c)) == info->type) {
                    c->SetEnabled(false);
                    found = true;
                }
        // An unknown path, an unregistered type and an absent component all end here, and the
        // remaining entries are still handled.
        if (!found) Debug::LogWarning("Player settings: no component \"" + entry + "\" to switch off");
    }
}

// An object without a network view counts as local.
bool gx_PlayerSettings::isLocal() const {
    net::NetView* view = networkView();
    return view == nullptr || view->IsMine();
}

void gx_PlayerSettings::Awake() {
    // Named at creation: the registry of actors and every lookup by nick name find the object at once.
    net::NetView* view = networkView();
    if (view == nullptr || !net::NetworkClient::Get().InRoom()) return;
    gameObject().SetName(isLocal() ? LocalName() : view->Owner().NickName());
}

void gx_PlayerSettings::Start() {
    net::NetView* view = networkView();
    // Narrower than !isLocal(): outside a room even a view owned by someone else takes the local
    // branch below.
    const bool remote = view != nullptr && !view->IsMine() && net::NetworkClient::Get().InRoom();
    if (remote) {
        DisableScripts(LocalOnlyScripts);
        for (const auto& o : LocalObjects)
            if (GameObject* go = o.get()) go->SetActive(false);
        m_Team = GetTeamEnum(view->Owner());
        gameObject().SetTag(RemoteTag);
        gameObject().SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
        gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&transform()), true, true);
        announced_ = true;
        // Teammates take damage only with friendly fire, and their hit boxes do not block the local player;
        // the player sync keeps this up every frame and for each new local player.
        const Team local = GetTeamEnum(net::NetworkClient::Get().LocalPlayer());
        // In FFA an equal team value does not make two players team-mates, so damage stays as
        // configured. Otherwise a missing friendly-fire property reads as false and turns damage
        // off for this body.
        if (GetGameMode() != GameMode::FFA && m_Team == local) {
            if (auto* health = GetComponent<gx_PlayerDamageManager>())
                health->DamageEnabled = PropertyValues::Bool(net::NetworkClient::Get().RoomProperties(),
                                                             PropertiesKeys::RoomFriendlyFire, false);
            if (auto* body = GetComponentInChildren<gx_BodyPartManager>(true)) body->IgnorePlayerCollider();
        }
        return;
    }
    const Team local = GetTeamEnum(net::NetworkClient::Get().LocalPlayer());
    // Any value but Delta or Recon becomes All, so a local player with Team::None still reports a
    // team through TeamOfBody.
    m_Team = local == Team::Delta || local == Team::Recon ? local : Team::All;
    DisableScripts(RemoteOnlyScripts);
    for (const auto& o : RemoteObjects)
        if (GameObject* go = o.get()) go->SetActive(false);
    gameObject().SetTag(LocalTag);
}

void gx_PlayerSettings::OnDestroy() {
    // Start may never have run, and local copies are not announced, so the removal is sent only to
    // match an earlier announcement.
    if (announced_) gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&transform()), false, true);
}

}  // namespace kora
