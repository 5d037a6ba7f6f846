#pragma once
// The local player's four equipment slots (0 primary, 1 secondary, 2 special, 3 knife), filled from the
// loadout of the player's class. It reads the weapon keys and the wheel, runs the timed slot switch, the
// quick knife and quick grenade, takes picked-up weapons and drops the held one. Exactly one gun is active.
#include <functional>
#include <vector>

#include "core/managed_behaviour.h"
#include "core/pick_up_info.h"
#include "loadout/class_load_out_target.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "player/player_weapons.h"

namespace kora {

class Animator;
class gx_Gun;

class gx_GunManager : public gx_ManagedBehaviour, public PlayerWeapons, public ClassLoadOutTarget {
  public:
    GX_MANAGED_TICKS(gx_GunManager)

    static constexpr int kSlots = 4;

    std::vector<Ref<gx_Gun>> AllGuns;
    std::vector<Ref<gx_Gun>> PlayerEquip = std::vector<Ref<gx_Gun>>(kSlots);
    PlayerClassLoadOut m_AssaultClass, m_EngineerClass, m_ReconClass, m_SupportClass;
    int m_Current = 0;
    float SwichTime = 1;
    float PickUpTime = 2.5f;
    Ref<gx_Gun> CurrentGun;
    bool CanSwich = false;
    Ref<Transform> TrowPoint;
    int PreviousGun = -1;
    bool isFastFire = false;
    std::string HeadState;  // the head animator's last state or "Reload" value, until the head rig exists
    int SwitchSounds = 0;   // fire-mode change sounds played

    gx_Gun* GetCurrentWeapon() const;
    int GetCurrentGunID() const;
    int SwitchNext();
    int SwitchPrevious();
    // Puts AllGuns[i] into the current slot, with or without the switch sequence.
    void ChangeTo(int AllWeaponsIndex);
    void ChangeToInstant(int AllWeaponsIndex);
    // Takes slot `slot` (the "1"-"4" keys): nothing when it is current or empty.
    void TakeSlot(int slot);
    void QuickKnife();
    void QuickGrenade();
    void HeadAnimation(int state, float speed);
    void PlaySound(int id);
    gx_Gun* GetGunOnListById(int id) const;
    // Takes a confirmed pick-up: ammunition for a weapon already carried, else the first empty slot or the
    // current one (whose gun is then thrown down with its exact ammunition).
    void PickUpGun(const gx_OnPickUpInfo& e);
    // Drops the held weapon with its exact ammunition (the death drop passes AutoDestroy = true).
    void ThrwoCurrent(bool AutoDestroy) override;

    bool HasCurrentWeapon() const override { return GetCurrentWeapon() != nullptr; }
    bool IsCurrentWeaponAimed() const override;

    PlayerClassLoadOut& LoadOutOf(PlayerClass pc) override;
    bool TakesInSlot(int id, LoadOutSlot slot) const override;
    void FillEquipment(const PlayerClassLoadOut& loadout) override;
    PlayerClass MatchClass() const override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void ReadInput();
    void Equip();
    void OnReturnWeapon();
    void ActivateOnly(gx_Gun* gun);
    void StartSwitch(int from, gx_Gun* next, int newID);
    Sequence ChangeGun(int IDfrom, Ref<gx_Gun> next, int newID);
    Sequence TakePickedUp(Ref<gx_Gun> next, bool replace, int currentId, std::vector<int> info);
    int NextFilled(int from, int step) const;
    Vector3 ThrowPosition() const;
    gx_Gun* Slot(int i) const;

    SequenceHandle switch_;
};

}  // namespace kora
