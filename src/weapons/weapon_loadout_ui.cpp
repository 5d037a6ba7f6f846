/*
 * Fills and animates the strip of weapon slots. Awake hides the strip and collects the icons,
 * SetInitLoadout gives them their pictures and selects slot 0, and ChangeWeapon starts the Move
 * sequence, which fades the strip in, slides the backing, waits and fades out. IconsImg and
 * SlotsGroups share their indices, and current holds the slot from which the next slide starts.
 * Awake has to run before the others, as Icon() finds nothing until the list is filled.
 */
#include "weapons/weapon_loadout_ui.h"

#include "core/game_data.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "weapons/gun.h"

namespace kora {

KORA_COMPONENT(gx_WeaponLoadoutUI) {
    d.Field("BackRect", &gx_WeaponLoadoutUI::BackRect);
    d.Field("SlotsGroups", &gx_WeaponLoadoutUI::SlotsGroups);
    d.Field("Alpha", &gx_WeaponLoadoutUI::Alpha);
}

namespace {

constexpr float kIconFade = 0.3f;
constexpr float kShownFor = 2.5f;

// No gun, no game data and a GunID outside the weapon list all give null, so callers have a single
// case for an empty slot.
const gx_GunInfo* InfoOf(const gx_Gun* gun) {
    const gx_GameData* data = gx_GameData::Instance();
    if (gun == nullptr || data == nullptr || gun->GunID < 0 ||
        gun->GunID >= static_cast<int>(data->AllWeapons.size()))
        return nullptr;
    return &data->GetWeapon(gun->GunID);
}

}  // namespace

gx_WeaponLoadoutUI* gx_WeaponLoadoutUI::Instance() {
    return FindMatchInstance<gx_WeaponLoadoutUI>();
}

void gx_WeaponLoadoutUI::Awake() {
    if (CanvasGroup* group = Alpha.get()) group->alpha = 0;
    ShowStrip(false);
    IconsImg.clear();
    for (const Ref<RectTransform>& slot : SlotsGroups) {
        Image* icon =
            slot.get() != nullptr ? slot->gameObject().GetComponentInChildren<Image>(true) : nullptr;
        // A slot without a group or image still gets a null entry; skipping it would shift the
        // icons of all later slots.
        IconsImg.emplace_back(icon);
    }
    // Black marks the selected icon and white the others; slot 0 is the selection at the start.
    if (Image* first = Icon(0)) first->CrossFadeColor(Color::black, 0.1f, true);
}

Image* gx_WeaponLoadoutUI::Icon(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(IconsImg.size())) return nullptr;
    return IconsImg[static_cast<size_t>(slot)].get();
}

void gx_WeaponLoadoutUI::ShowStrip(bool show) {
    if (CanvasGroup* group = Alpha.get()) group->gameObject().SetActive(show);
}

void gx_WeaponLoadoutUI::SetInitLoadout(const std::vector<Ref<gx_Gun>>& guns) {
    for (int i = 0; i < static_cast<int>(SlotsGroups.size()); ++i) {
        Image* icon = Icon(i);
        if (icon != nullptr) icon->color = Color::white;
        // The gun list may be shorter than the strip: with 4 groups and 2 guns, slots 2 and 3 get
        // null and their groups are hidden.
        const gx_Gun* gun = i < static_cast<int>(guns.size()) ? guns[static_cast<size_t>(i)].get() : nullptr;
        const gx_GunInfo* info = InfoOf(gun);
        if (RectTransform* group = SlotsGroups[static_cast<size_t>(i)].get())
            group->gameObject().SetActive(info != nullptr);
        if (info != nullptr && icon != nullptr) icon->sprite = info->GunIcon;
    }
    RectTransform* back = BackRect.get();
    RectTransform* first = SlotsGroups.empty() ? nullptr : SlotsGroups[0].get();
    if (back != nullptr && first != nullptr) back->anchoredPosition = first->anchoredPosition;
    current = 0;
    if (Image* icon = Icon(0)) icon->color = Color::black;
}

void gx_WeaponLoadoutUI::ReplaceSlot(int slot, gx_Gun* newGun) {
    Image* icon = Icon(slot);
    if (const gx_GunInfo* info = InfoOf(newGun); icon != nullptr && info != nullptr)
        icon->sprite = info->GunIcon;
}

void gx_WeaponLoadoutUI::ChangeWeapon(int nextSlot) {
    const gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr || !data->ShowWeaponLoadout) return;
    // Two sequences at once would both write the alpha and the backing position. The new one goes
    // on from the present alpha, so a strip already in view does not fade in from zero again.
    StopSequence(move_);
    const int from = current;
    current = nextSlot;
    move_ = StartSequence(Move(from, nextSlot));
}

Sequence gx_WeaponLoadoutUI::Move(int from, int to) {
    ShowStrip(true);
    for (;;) {
        // The group is read anew each frame because it may disappear during the wait. At 4 per
        // second the full fade takes 0.25 s.
        CanvasGroup* group = Alpha.get();
        if (group == nullptr || group->alpha >= 1) break;
        group->alpha = std::min(1.0f, group->alpha + 4 * Time::deltaTime());
        co_await NextFrame{};
    }
    if (Image* old = Icon(from)) old->CrossFadeColor(Color::white, kIconFade, true);
    if (Image* icon = Icon(to)) icon->CrossFadeColor(Color::black, kIconFade, true);
    auto positionOf = [this](int slot) -> Vector2 {
        if (slot < 0 || slot >= static_cast<int>(SlotsGroups.size())) return Vector2();
        const RectTransform* group = SlotsGroups[static_cast<size_t>(slot)].get();
        return group != nullptr ? group->anchoredPosition : Vector2();
    };
    const Vector2 start = positionOf(from), end = positionOf(to);
    // With a frame time of 0.05 s, d goes 0.35, 0.7, 1; the limit cuts the third step from 1.05,
    // so the backing lands exactly on the slot.
    for (float d = 0; d < 1;) {
        d = std::min(1.0f, d + 7 * Time::deltaTime());
        if (RectTransform* back = BackRect.get()) back->anchoredPosition = start + (end - start) * d;
        co_await NextFrame{};
    }
    co_await WaitForSeconds(kShownFor);
    for (;;) {
        CanvasGroup* group = Alpha.get();
        if (group == nullptr || group->alpha <= 0) break;
        group->alpha = std::max(0.0f, group->alpha - 4 * Time::deltaTime());
        co_await NextFrame{};
    }
    ShowStrip(false);
}

}  // namespace kora
