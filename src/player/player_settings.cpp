#include "player/player_settings.h"

#include "core/event_handler.h"
#include "core/player_properties.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"

namespace kora {

KORA_COMPONENT(gx_PlayerSettings) {
    d.Field("LocalObjects", &gx_PlayerSettings::LocalObjects);
    d.Field("RemoteObjects", &gx_PlayerSettings::RemoteObjects);
}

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
    const bool remote = view != nullptr && !view->IsMine() && net::NetworkClient::Get().InRoom();
    if (remote) {
        for (const auto& o : LocalObjects)
            if (GameObject* go = o.get()) go->SetActive(false);
        m_Team = GetTeamEnum(view->Owner());
        gameObject().SetTag(RemoteTag);
        gameObject().SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
        gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&transform()), true, true);
        announced_ = true;
        return;
    }
    const Team local = GetTeamEnum(net::NetworkClient::Get().LocalPlayer());
    m_Team = local == Team::Delta || local == Team::Recon ? local : Team::All;
    for (const auto& o : RemoteObjects)
        if (GameObject* go = o.get()) go->SetActive(false);
    gameObject().SetTag(LocalTag);
}

void gx_PlayerSettings::OnDestroy() {
    if (announced_) gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&transform()), false, true);
}

}  // namespace kora
