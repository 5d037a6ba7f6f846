/*
 * Lets the touch buttons cycle the local player's weapon slots and shows the icon of the chosen
 * weapon. The spawn event supplies the gun manager and, after kPreviewDelay, the first icon;
 * ChangeWeapon then asks that manager to switch and takes the icon from the slot it returns.
 * Without a manager the buttons do nothing.
 */
#include "weapons/weapon_mobile_switcher.h"

#include "core/event_handler.h"
#include "core/game_data.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/ui/ui_method_registry.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {

KORA_COMPONENT(gx_WeaponMobileSwitcher) {
    d.Field("PreviewImage", &gx_WeaponMobileSwitcher::PreviewImage);
}
KORA_UI_METHOD(gx_WeaponMobileSwitcher, ChangeWeapon);

void gx_WeaponMobileSwitcher::OnEnable() {
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] {
        gx_GameManager* gm = gx_GameManager::Instance();
        GameObject* player = gm != nullptr ? gm->OurPlayer.get() : nullptr;
        // Set to null when no player is found, so that the manager of an earlier player object is
        // not used any longer.
        GunManager = player != nullptr ? player->GetComponentInChildren<gx_GunManager>(true) : nullptr;
        StartSequence(TakeFirstLater());
    });
}

void gx_WeaponMobileSwitcher::OnDisable() {
    gx_EventHandler::OnLocalPlayerSpawn().RemoveOwner(this);
}

Sequence gx_WeaponMobileSwitcher::TakeFirstLater() {
    co_await WaitForSeconds(kPreviewDelay);
    TakeFirst();
}

void gx_WeaponMobileSwitcher::TakeFirst() {
    if (const gx_GunManager* m = GunManager.get()) ShowIcon(m->GetCurrentGunID());
}

void gx_WeaponMobileSwitcher::ChangeWeapon(bool forwa) {
    gx_GunManager* m = GunManager.get();
    if (m == nullptr) return;
    const int slot = forwa ? m->SwitchNext() : m->SwitchPrevious();
    // A slot number out of range or an empty slot ends as -1, which ShowIcon ignores, so the
    // previous icon stays.
    const gx_Gun* gun = slot >= 0 && slot < static_cast<int>(m->PlayerEquip.size())
                            ? m->PlayerEquip[static_cast<size_t>(slot)].get()
                            : nullptr;
    ShowIcon(gun != nullptr ? gun->GunID : -1);
}

void gx_WeaponMobileSwitcher::ShowIcon(int gunID) {
    Image* image = PreviewImage.get();
    const gx_GameData* data = gx_GameData::Instance();
    if (image == nullptr || data == nullptr) return;
    if (gunID < 0 || gunID >= static_cast<int>(data->AllWeapons.size())) return;
    image->sprite = data->AllWeapons[static_cast<size_t>(gunID)].GunIcon;
}

}  // namespace kora
