/*
 * Looks up a weapon's record by ID and displays it in the summary widgets of a slot. Info supplies
 * the gx_GunInfo that Show puts into the icon, name and sliders, and Reset returns the same
 * widgets to an empty state. Widgets that are not set are skipped, so a slot may have just some of
 * them.
 */
#include "loadout/class_info.h"

#include "core/game_data.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"

namespace kora {

KORA_STRUCT(ClassInfo) {
    d.Field("ID", &ClassInfo::ID);
}

KORA_STRUCT(HudClassContent) {
    d.Field("Icon", &HudClassContent::Icon);
    d.Field("WeaponNameText", &HudClassContent::WeaponNameText);
    d.Field("DamageSlider", &HudClassContent::DamageSlider);
    d.Field("AccuracySlider", &HudClassContent::AccuracySlider);
    d.Field("RateSlider", &HudClassContent::RateSlider);
}

const gx_GunInfo& ClassInfo::Info() const {
    // Info returns a reference, so the empty record used when there is no game data has to outlive
    // the call.
    static const gx_GunInfo kNone;
    const gx_GameData* data = gx_GameData::Instance();
    return data != nullptr ? data->GetWeapon(ID) : kNone;
}

void HudClassContent::Show(const gx_GunInfo& info) const {
    if (Image* icon = Icon.get()) icon->sprite = info.GunIcon;
    if (Text* name = WeaponNameText.get()) name->text = ToUpperInvariant(info.Name);
    if (Slider* s = DamageSlider.get()) s->SetValue(static_cast<float>(info.Damage));
    if (Slider* s = AccuracySlider.get()) s->SetValue(static_cast<float>(info.Accuracy));
    if (Slider* s = RateSlider.get()) s->SetValue(info.FireRate);
}

void HudClassContent::Reset() const {
    if (Image* icon = Icon.get()) icon->sprite.clear();
    if (Text* name = WeaponNameText.get()) name->text = "None";
    // The list holds addresses, which avoids copying the references.
    for (const Ref<Slider>* s : {&DamageSlider, &AccuracySlider, &RateSlider})
        if (Slider* slider = s->get()) slider->SetValue(0);
}

}  // namespace kora
