/*
 * Carries a kick from one client to another and keeps the reasons for leaving a match. KickPlayer
 * sends an event to a single actor; on that actor's client OnEvent checks the sender, stores the
 * mark and leaves the room. Events arrive only while the component is enabled, since OnEnable and
 * OnDisable add and remove it as a callback target.
 */
#include "core/network_game.h"

#include "core/properties_keys.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"

namespace kora {

KORA_COMPONENT(gx_NetworkGame) {}

namespace {

struct NetworkGameSlot {
    Ref<gx_NetworkGame> instance;
};

}  // namespace

gx_NetworkGame* gx_NetworkGame::Instance() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    auto& slot = runtime->Service<NetworkGameSlot>();
    // An instance already marked for destruction counts as gone, so the scene is searched again. A
    // null result is not remembered: the next call searches once more.
    if (gx_NetworkGame* cached = slot.instance.get(); cached != nullptr && !cached->destroyRequested())
        return cached;
    slot.instance = Ref<gx_NetworkGame>(FindObjectOfType<gx_NetworkGame>());
    return slot.instance.get();
}

void gx_NetworkGame::Awake() {
    DontDestroyOnLoad(&gameObject());
}

void gx_NetworkGame::KickPlayer(const net::Player& p) {
    if (!p.IsValid()) return;
    net::RaiseEventOptions options;
    options.targetActors = {p.ActorNumber()};
    net::NetworkClient::Get().RaiseEvent(PropertiesKeys::KickPlayerEvent, net::Value(), options);
}

void gx_NetworkGame::OnEnable() {
    net::NetworkClient::Get().AddCallbackTarget(this);
}

void gx_NetworkGame::OnDisable() {
    net::NetworkClient::Get().RemoveCallbackTarget(this);
}

void gx_NetworkGame::OnEvent(const net::EventData& event) {
    if (event.Code != PropertiesKeys::KickPlayerEvent) return;
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) return;
    // Compared with the master at the moment of arrival, not of sending.
    if (event.Sender != client.MasterClient().ActorNumber()) {
        Debug::LogWarning(Format("Kick event from player {0}, who is not the master: ignored", event.Sender));
        return;
    }
    Debug::Log("Kicked from the room by the master");
    // Stored before LeaveRoom, so the mark is already there for whatever reacts to the leaving.
    PlayerPrefs::SetInt(PropertiesKeys::KickKey, 1);
    client.LeaveRoom();
}

void gx_NetworkGame::OnPingKick() {
    hasPingKick = true;
}

}  // namespace kora
