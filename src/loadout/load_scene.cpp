#include "loadout/load_scene.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/scene_system.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_LoadScene) {}
KORA_UI_METHOD(gx_LoadScene, Return);

void gx_LoadScene::Return() {
    SceneManager::LoadScene("Customizer");
}

}  // namespace kora
