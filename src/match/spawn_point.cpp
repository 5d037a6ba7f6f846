/*
 * Registers a spawn marker with the game manager whenever it is enabled, provided a manager exists
 * at that moment, and switches off the marker's renderer, if it has one, on start.
 */
#include "match/spawn_point.h"

#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/media/renderer.h"

namespace kora {

KORA_COMPONENT(gx_SpawnPoint) {
    d.Field("m_Team", &gx_SpawnPoint::m_Team);
    d.Field("SpawnSpace", &gx_SpawnPoint::SpawnSpace);
}

void gx_SpawnPoint::OnEnable() {
    if (gx_GameManager* manager = gx_GameManager::Instance()) manager->RegisterSpawnPoint(*this);
}

void gx_SpawnPoint::Start() {
    // Markers are visible while authoring only.
    if (auto* renderer = GetComponent<Renderer>()) renderer->SetEnabled(false);
}

}  // namespace kora
