/*
 * Ties the field names used in weapon content to the members of gx_GunInfo; the strings are the
 * keys, so renaming a member must leave its string alone or existing content stops matching.
 */
#include "core/gun_info.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_STRUCT(gx_GunInfo) {
    d.Field("Name", &gx_GunInfo::Name);
    d.Field("Type", &gx_GunInfo::Type);
    d.Field("Damage", &gx_GunInfo::Damage);
    d.Field("FireRate", &gx_GunInfo::FireRate);
    d.Field("ReloadTime", &gx_GunInfo::ReloadTime);
    d.Field("Range", &gx_GunInfo::Range);
    d.Field("Accuracy", &gx_GunInfo::Accuracy);
    d.Field("Weight", &gx_GunInfo::Weight);
    d.Field("Price", &gx_GunInfo::Price);
    d.Field("PickUpTemplate", &gx_GunInfo::PickUpTemplate);
    d.Field("GunIcon", &gx_GunInfo::GunIcon);
}

}  // namespace kora
