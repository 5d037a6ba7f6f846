#include "core/network_game.h"

#include "core/properties_keys.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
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

void gx_NetworkGame::OnPingKick() {
    hasPingKick = true;
}

}  // namespace kora
