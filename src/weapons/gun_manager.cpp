/*
 * Keeps the guns in PlayerEquip and the index of the held one in m_Current, and moves both ahead
 * of what is visible. Awake fills the slots, Start sets the guns up and shows the current one, and
 * OnUpdate turns input into switches. A timed switch or a pick-up changes the slot state at once,
 * then a sequence lowers the old gun, waits and shows the new one. Both sequences share the handle
 * switch_, so starting one stops the other. The quick knife and grenade skip the sequence and come
 * back through a callback, with CanSwich holding off input meanwhile.
 */
#include "weapons/gun_manager.h"

#include "core/event_handler.h"
#include "core/game_data.h"
#include "loadout/class_manager.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/media/input.h"
#include "player/crosshair.h"
#include "weapons/gun.h"
#include "weapons/pick_gun_manager.h"
#include "weapons/sync_weapon.h"
#include "weapons/weapon_loadout_ui.h"

namespace kora {

KORA_STRUCT(PlayerClassLoadOut) {
    d.Field("primary", &PlayerClassLoadOut::primary);
    d.Field("secondary", &PlayerClassLoadOut::secondary);
    d.Field("Knife", &PlayerClassLoadOut::Knife);
    d.Field("Special", &PlayerClassLoadOut::Special);
}

KORA_COMPONENT(gx_GunManager) {
    d.Field("AllGuns", &gx_GunManager::AllGuns);
    d.Field("m_AssaultClass", &gx_GunManager::m_AssaultClass);
    d.Field("m_EngineerClass", &gx_GunManager::m_EngineerClass);
    d.Field("m_ReconClass", &gx_GunManager::m_ReconClass);
    d.Field("m_SupportClass", &gx_GunManager::m_SupportClass);
    d.Field("m_Current", &gx_GunManager::m_Current);
    d.Field("SwichTime", &gx_GunManager::SwichTime);
    d.Field("PickUpTime", &gx_GunManager::PickUpTime);
    d.Field("TrowPoint", &gx_GunManager::TrowPoint);
}

void gx_GunManager::Awake() {
    gx_ManagedBehaviour::Awake();
    Equip();
}

// The stored class loadouts (the class-editing screen's choices) replace the designer's records where this
// gun manager can carry them; then the match class's record fills the slots.
void gx_GunManager::Equip() {
    // Leaves exactly four empty references, so the direct indexing by slot number elsewhere stays
    // in range even if filling finds no gun.
    PlayerEquip.assign(kSlots, Ref<gx_Gun>());
    if (const gx_ClassManager* classes = gx_ClassManager::Instance())
        classes->SetUpClasses(*this);
    else
        FillEquipment(LoadOutOf(MatchClass()));
}

PlayerClass gx_GunManager::MatchClass() const {
    const gx_RoomMenu* menu = gx_RoomMenu::Instance();
    // Without a room menu the player counts as Assault, so there is a usable class in any scene.
    return menu != nullptr ? menu->PlayerClass : PlayerClass::Assault;
}

PlayerClassLoadOut& gx_GunManager::LoadOutOf(PlayerClass pc) {
    // Assault leaves the switch and shares the final return, so a value outside the enum also
    // yields the assault record and the returned reference is valid for any input.
    switch (pc) {
        case PlayerClass::Recon:
            return m_ReconClass;
        case PlayerClass::Support:
            return m_SupportClass;
        case PlayerClass::Engineer:
            return m_EngineerClass;
        case PlayerClass::Assault:
            break;
    }
    return m_AssaultClass;
}

bool gx_GunManager::TakesInSlot(int id, LoadOutSlot slot) const {
    const gx_GameData* data = gx_GameData::Instance();
    // The gun must be on this player's list before the catalogue is asked about its type. The
    // lookup logs an error for an unknown id, so even a mere query with one leaves a log entry.
    if (GetGunOnListById(id) == nullptr || data == nullptr) return false;
    const GunType type = data->GetWeapon(id).Type;
    switch (slot) {
        case LoadOutSlot::Knife:
            return type == GunType::Knife;
        case LoadOutSlot::Grenade:
            return type == GunType::Grenade;
        case LoadOutSlot::Primary:
        case LoadOutSlot::Secondary:
            break;
    }
    // Primary and secondary share one rule: anything that is neither a knife nor a grenade fits,
    // so a weapon allowed in one is allowed in the other.
    return type != GunType::Knife && type != GunType::Grenade;
}

void gx_GunManager::FillEquipment(const PlayerClassLoadOut& loadout) {
    // The position in this array is the slot number. Special must stay at 2 and Knife at 3,
    // because QuickGrenade and QuickKnife address those slots by number.
    const int ids[kSlots] = {loadout.primary, loadout.secondary, loadout.Special, loadout.Knife};
    for (int i = 0; i < kSlots; ++i) {
        gx_Gun* gun = GetGunOnListById(ids[i]);
        // An id that is not on the list writes null over the earlier gun, so the slot becomes
        // empty rather than keeping a stale weapon.
        PlayerEquip[static_cast<size_t>(i)] = gun;
        if (gun != nullptr) gun->Initialise();
    }
}

void gx_GunManager::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // The handler captures this and is registered under it as owner, which is how OnDisable can
    // withdraw it by owner alone.
    gx_EventHandler::OnPickUpGun().Add(this, [this](const gx_OnPickUpInfo& e) { PickUpGun(e); });
}

void gx_GunManager::Start() {
    for (int i = 0; i < kSlots; ++i)
        if (gx_Gun* gun = Slot(i)) gun->Setup(true);
    // Every listed gun is hidden, including those in slots, so the current one has to be activated
    // after this loop.
    for (const auto& r : AllGuns)
        if (gx_Gun* gun = r.get()) gun->gameObject().SetActive(false);
    if (gx_WeaponLoadoutUI* strip = gx_WeaponLoadoutUI::Instance()) strip->SetInitLoadout(PlayerEquip);
    gx_Gun* current = Slot(m_Current);
    if (current != nullptr) current->gameObject().SetActive(true);
    // The flag starts out false, so ReadInput ignores keys until the slots have been set up here.
    CanSwich = true;
    gx_EventHandler::ChangeWeaponEvent(current != nullptr ? current->GunID : -1);
    const gx_GameManager* gm = gx_GameManager::Instance();
    if (gm != nullptr && gm->GameMatchState == MatchState::Waiting) {
        // Nothing releases this block: the player object made after the wait starts unblocked.
        for (int i = 0; i < kSlots; ++i)
            if (gx_Gun* gun = Slot(i)) gun->gameObject().SetActive(false);
        if (gx_UCrosshair* cross = gx_UCrosshair::Instance()) {
            cross->Show(false);
            cross->Block = true;
        }
        CanSwich = false;
        if (auto* sync = GetComponentInParent<gx_SyncWeapon>()) sync->SetBlockWeapon(true);
    }
}

void gx_GunManager::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_EventHandler::OnPickUpGun().RemoveOwner(this);
}

void gx_GunManager::OnUpdate() {
    ReadInput();
    // Refreshed after the input is read, so a switch made by a key is visible in the same update.
    // GetCurrentWeapon prefers this copy, so a slot change made elsewhere shows there after the
    // next update.
    CurrentGun = Slot(m_Current);
}

void gx_GunManager::ReadInput() {
    if (!CanSwich) return;
    if (const gx_GameData* data = gx_GameData::Instance(); data != nullptr && data->isChating) return;
    static const char* const kKeys[kSlots] = {"1", "2", "3", "4"};
    for (int i = 0; i < kSlots; ++i)
        if (Input::GetKeyDown(kKeys[i])) TakeSlot(i);
    if (Input::GetKeyDown("v")) QuickKnife();
    if (Input::GetKeyDown("g")) QuickGrenade();
    const float wheel = Input::GetAxis("Mouse ScrollWheel");
    // CanSwich is tested again because a key handled above may have cleared it: pressing "v" while
    // turning the wheel starts the quick knife, and the wheel is then ignored.
    if (CanSwich && wheel > 0)
        SwitchNext();
    else if (CanSwich && wheel < 0)
        SwitchPrevious();
}

void gx_GunManager::TakeSlot(int slot) {
    if (slot == m_Current || slot < 0 || slot >= kSlots || Slot(slot) == nullptr) return;
    // The old index is passed before m_Current moves, since ChangeGun needs it to find the gun to
    // lower.
    StartSwitch(m_Current, Slot(slot), slot);
    m_Current = slot;
}

void gx_GunManager::QuickKnife() {
    gx_Gun* knife = Slot(3);
    // Refusing while isFastFire is set protects PreviousGun. A second quick action would store the
    // temporary slot there, and the player would not get the original weapon back.
    if (m_Current == 3 || isFastFire || knife == nullptr) return;
    isFastFire = true;
    PreviousGun = m_Current;
    m_Current = 3;
    if (gx_Gun* previous = Slot(PreviousGun)) previous->gameObject().SetActive(false);
    knife->gameObject().SetActive(true);
    CanSwich = false;
    // Switching stays blocked until the knife invokes this callback, because OnReturnWeapon is
    // what resets isFastFire and CanSwich afterwards.
    knife->FastKnifeFire([this] { OnReturnWeapon(); });
}

void gx_GunManager::QuickGrenade() {
    gx_Gun* grenade = Slot(2);
    // All conditions are checked before any state changes, so an empty grenade slot, no grenade
    // left or a fire interval still running leaves the held weapon untouched.
    if (grenade == nullptr || grenade->bulletsLeft < 1 || m_Current == 2 || !grenade->FireRatePassed() ||
        isFastFire)
        return;
    isFastFire = true;
    PreviousGun = m_Current;
    m_Current = 2;
    if (gx_Gun* previous = Slot(PreviousGun)) previous->gameObject().SetActive(false);
    grenade->gameObject().SetActive(true);
    CanSwich = false;
    grenade->FastGrenadeFire([this] { OnReturnWeapon(); });
}

void gx_GunManager::OnReturnWeapon() {
    // The quick weapon must be hidden while m_Current still points to it; after the next line the
    // same call would find the weapon being restored.
    if (gx_Gun* gun = Slot(m_Current)) gun->gameObject().SetActive(false);
    m_Current = PreviousGun;
    if (gx_Gun* gun = Slot(m_Current)) gun->gameObject().SetActive(true);
    isFastFire = false;
    CanSwich = true;
}

// Cycling lands on the next slot that holds a gun (loadouts normally fill all four).
int gx_GunManager::NextFilled(int from, int step) const {
    int slot = from;
    for (int i = 0; i < kSlots; ++i) {
        // Adding kSlots keeps the operand of % from going negative: from slot 0 with step -1, (0 -
        // 1 + 4) % 4 gives 3. With only slots 0 and 3 filled, step 1 from 0 passes over 1 and 2
        // and also returns 3. The fourth step is back at the start, so a lone gun yields `from`
        // and the callers start no switch.
        slot = (slot + step + kSlots) % kSlots;
        if (Slot(slot) != nullptr) return slot;
    }
    return from;
}

int gx_GunManager::SwitchNext() {
    const int next = NextFilled(m_Current, 1);
    if (next != m_Current) {
        StartSwitch(m_Current, Slot(next), next);
        m_Current = next;
    }
    // The new index is returned at once, although the gun itself appears only after SwichTime.
    return m_Current;
}

int gx_GunManager::SwitchPrevious() {
    const int next = NextFilled(m_Current, -1);
    if (next != m_Current) {
        StartSwitch(m_Current, Slot(next), next);
        m_Current = next;
    }
    return m_Current;
}

void gx_GunManager::ChangeTo(int i) {
    if (i < 0 || i >= static_cast<int>(AllGuns.size())) return;
    gx_Gun* gun = AllGuns[static_cast<size_t>(i)].get();
    // The index i refers to AllGuns, not to a slot. The current slot is both source and target
    // because only its content changes, and ChangeGun reads it again after the wait, when it
    // already holds the new gun.
    StartSwitch(m_Current, gun, m_Current);
    PlayerEquip[static_cast<size_t>(m_Current)] = gun;
}

void gx_GunManager::ChangeToInstant(int i) {
    if (i < 0 || i >= static_cast<int>(AllGuns.size())) return;
    gx_Gun* gun = AllGuns[static_cast<size_t>(i)].get();
    if (gx_Gun* current = Slot(m_Current)) current->gameObject().SetActive(false);
    if (gun != nullptr) gun->gameObject().SetActive(true);
    // Nothing waits here: the old gun is hidden and the new one shown before the slot is
    // overwritten, as Slot would otherwise no longer find the old gun. A null list entry empties
    // the slot and is announced as -1.
    PlayerEquip[static_cast<size_t>(m_Current)] = gun;
    gx_EventHandler::ChangeWeaponEvent(gun != nullptr ? gun->GunID : -1);
}

void gx_GunManager::StartSwitch(int from, gx_Gun* next, int newID) {
    // The last switch started decides which weapon ends up drawn.
    StopSequence(switch_);
    switch_ = StartSequence(ChangeGun(from, next, newID));
}

Sequence gx_GunManager::ChangeGun(int IDfrom, Ref<gx_Gun> next, int newID) {
    CanSwich = false;
    HeadState = "SwichtGun";
    if (gx_WeaponLoadoutUI* strip = gx_WeaponLoadoutUI::Instance()) strip->ChangeWeapon(newID);
    if (gx_Gun* from = Slot(IDfrom)) from->DisableWeapon(false);
    co_await WaitForSeconds(SwichTime);
    ActivateOnly(next.get());
    CanSwich = true;
    // The slot is read after the wait, so the announced id is that of the gun it holds by then,
    // and listeners hear of the change once the weapon is drawn.
    gx_Gun* now = Slot(newID);
    gx_EventHandler::ChangeWeaponEvent(now != nullptr ? now->GunID : -1);
}

void gx_GunManager::ActivateOnly(gx_Gun* gun) {
    // Walks the whole list and not just the slots, because a gun replaced by ChangeTo or a pick-up
    // is no longer in any slot and would stay visible. A null argument hides everything.
    for (const auto& r : AllGuns)
        if (gx_Gun* g = r.get(); g != nullptr && g != gun && g->gameObject().activeSelf())
            g->gameObject().SetActive(false);
    if (gun != nullptr) gun->gameObject().SetActive(true);
}

void gx_GunManager::PickUpGun(const gx_OnPickUpInfo& e) {
    if (gx_PickGunManager::Instance() == nullptr) {
        Debug::LogError("Need a 'Pick Up Manager' in scene!");
        return;
    }
    for (int i = 0; i < kSlots; ++i)
        if (gx_Gun* gun = Slot(i); gun != nullptr && gun->GunID == e.ID) {
            // A weapon already carried only gains ammunition. Returning here keeps the same gun
            // from occupying two slots and leaves a running switch alone.
            gun->OnPickUpAmmo(e.Bullets, e.Clips, 1);
            return;
        }
    // Taken before the search for an empty slot can move m_Current. With an empty hand the id is
    // -1, which prevents a throw later, so the 3 and 30 below are never put on the ground.
    gx_Gun* current = Slot(m_Current);
    const int currentId = current != nullptr ? current->GunID : -1;
    // The replaced gun goes down with exactly what it holds, in its own units, so taking it back is lossless.
    std::vector<int> info = {current != nullptr ? current->numberOfClips : 3,
                             current != nullptr ? current->bulletsLeft : 30};
    gx_Gun* next = GetGunOnListById(e.ID);
    if (next == nullptr) return;
    bool replace = true;
    for (int i = 0; i < kSlots; ++i)
        if (Slot(i) == nullptr) {
            // A weapon that fills an empty slot becomes the current one; nothing is thrown.
            m_Current = i;
            replace = false;
            break;
        }
    next->Initialise();
    next->Setup(true);
    // Written after Initialise and Setup, so the counts from the pick-up are the ones that stand,
    // whatever the setup put there.
    next->numberOfClips = e.Clips;
    next->bulletsLeft = e.Bullets;
    PlayerEquip[static_cast<size_t>(m_Current)] = next;
    if (gx_WeaponLoadoutUI* strip = gx_WeaponLoadoutUI::Instance()) strip->ReplaceSlot(m_Current, next);
    StopSequence(switch_);
    switch_ = StartSequence(TakePickedUp(next, replace && currentId >= 0, currentId, std::move(info)));
}

Sequence gx_GunManager::TakePickedUp(Ref<gx_Gun> next, bool replace, int currentId, std::vector<int> info) {
    CanSwich = false;
    HeadState = "TakeGun";
    // Lowers whichever guns are active instead of asking for the current slot, which already
    // refers to the new gun at this point.
    for (const auto& r : AllGuns)
        if (gx_Gun* g = r.get(); g != nullptr && g != next.get() && g->gameObject().activeSelf())
            g->DisableWeapon(false);
    co_await WaitForSeconds(PickUpTime);
    ActivateOnly(next.get());
    CanSwich = true;
    if (replace) {
        // The position is worked out after the wait, so the old gun lands where the player is by
        // then, not where the pick-up began.
        if (gx_PickGunManager* pum = gx_PickGunManager::Instance())
            pum->TrownGun(currentId, ThrowPosition(), info, false);
    }
    gx_Gun* now = Slot(m_Current);
    gx_EventHandler::ChangeWeaponEvent(now != nullptr ? now->GunID : -1);
}

void gx_GunManager::ThrwoCurrent(bool AutoDestroy) {
    gx_Gun* gun = Slot(m_Current);
    if (gun == nullptr) return;
    gx_PickGunManager* pum = gx_PickGunManager::Instance();
    if (pum == nullptr) return;
    // The counts go in the order clips, then bullets, matching the list PickUpGun builds. The slot
    // and the gun keep their state; this only places a copy of the ammunition in the world.
    pum->TrownGun(gun->GunID, ThrowPosition(), {gun->numberOfClips, gun->bulletsLeft}, AutoDestroy);
}

Vector3 gx_GunManager::ThrowPosition() const {
    if (const Transform* point = TrowPoint.get()) return point->position();
    // Without a throw point the gun appears one unit above the root and one forward vector ahead
    // of it.
    return transform().root().position() + Vector3(0, 1, 0) + transform().root().forward();
}

void gx_GunManager::HeadAnimation(int state, float) {
    // States 0 to 2 become text such as "Reload=1", and 3 becomes "Insert"; any other value leaves
    // the last state in place.
    if (state >= 0 && state <= 2)
        HeadState = "Reload=" + std::to_string(state);
    else if (state == 3)
        HeadState = "Insert";
}

void gx_GunManager::PlaySound(int id) {
    if (id == 0) ++SwitchSounds;
}

gx_Gun* gx_GunManager::GetGunOnListById(int id) const {
    // The first match wins if two entries share an id. Null entries are skipped, and a miss is
    // logged here, so callers only have to test for null.
    for (const auto& r : AllGuns)
        if (gx_Gun* gun = r.get(); gun != nullptr && gun->GunID == id) return gun;
    Debug::LogError("Gun: " + std::to_string(id) + " has not been added on this player list.");
    return nullptr;
}

gx_Gun* gx_GunManager::GetCurrentWeapon() const {
    if (gx_Gun* gun = CurrentGun.get()) return gun;
    // Covers the time before the first update, when the cached reference is still empty.
    return Slot(m_Current);
}

int gx_GunManager::GetCurrentGunID() const {
    const gx_Gun* gun = GetCurrentWeapon();
    return gun != nullptr ? gun->GunID : -1;
}

bool gx_GunManager::IsCurrentWeaponAimed() const {
    const gx_Gun* gun = GetCurrentWeapon();
    return gun != nullptr && gun->isAimed;
}

gx_Gun* gx_GunManager::Slot(int i) const {
    // Accepts any integer, so callers can pass PreviousGun at its initial -1 and get null.
    if (i < 0 || i >= static_cast<int>(PlayerEquip.size())) return nullptr;
    return PlayerEquip[static_cast<size_t>(i)].get();
}

}  // namespace kora
