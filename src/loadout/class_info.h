#pragma once
// Records of the class-editing screen: a weapon offered to a class, and the summary widgets of one slot.
#include "core/gun_info.h"
#include "platform/engine/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace kora {

struct ClassInfo {
    int ID = 0;
    // The catalogue entry of `ID` (the first weapon for an id outside the catalogue).
    const gx_GunInfo& Info() const;
};

struct HudClassContent {
    Ref<Image> Icon;
    Ref<Text> WeaponNameText;
    Ref<Slider> DamageSlider;
    Ref<Slider> AccuracySlider;
    Ref<Slider> RateSlider;

    void Show(const gx_GunInfo& info) const;
    void Reset() const;
};

}  // namespace kora
