#include "loadout/load_scene.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/scene_system.h"
#include "platform/net/network_client.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_LoadScene) {}
KORA_UI_METHOD(gx_LoadScene, Return);

void gx_LoadScene::Return() {
    // Customizing is offline, as the lobby's other local screens are; the lobby reconnects on return.
    net::NetworkClient& client = net::NetworkClient::Get();
    if (client.IsConnected()) client.Disconnect();
    SceneManager::LoadSceneAsync("Customizer");
}

}  // namespace kora
