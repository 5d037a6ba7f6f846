/*
 * Keeps a component's entry in gx_UpdateManager in step with its life: Awake or OnEnable adds it,
 * OnDisable or OnDestroy removes it, and isRegister makes the second call of either pair do
 * nothing.
 */
#include "core/managed_behaviour.h"

#include "core/update_manager.h"

namespace kora {

void gx_ManagedBehaviour::Awake() {
    if (isRegister) return;
    gx_UpdateManager::AddItem(this);
    isRegister = true;
}

void gx_ManagedBehaviour::OnEnable() {
    if (isRegister) return;
    gx_UpdateManager::AddItem(this);
    isRegister = true;
}

void gx_ManagedBehaviour::OnDisable() {
    if (!isRegister) return;
    gx_UpdateManager::RemoveSpecificItem(this);
    isRegister = false;
}

void gx_ManagedBehaviour::OnDestroy() {
    if (!isRegister) return;
    gx_UpdateManager::RemoveSpecificItem(this);
    isRegister = false;
}

}  // namespace kora
