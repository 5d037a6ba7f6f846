#pragma once
// One weapon of the catalogue. Its ID is its index in gx_GameData::AllWeapons.

#include <string>

#include "core/match_types.h"
#include "platform/engine/field_codec.h"

namespace kora {

struct gx_GunInfo {
    std::string Name;
    GunType Type = GunType::Machinegun;
    int Damage = 0;
    float FireRate = 0.1f;
    float ReloadTime = 2.5f;
    int Range = 0;
    int Accuracy = 0;
    int Weight = 0;
    int Price = 0;
    TemplateRef PickUpTemplate;  // carries a gx_GunPickUp
    std::string GunIcon;         // sprite name
};

}  // namespace kora
