#pragma once
// What the class manager needs of a gun manager to hand it the stored loadouts: each class's record, whether
// a weapon can go into a slot, and the refill of the equipment from one record.
#include "core/player_class.h"
#include "loadout/player_class_load_out.h"

namespace kora {

// Slots of a class record as the editing screen numbers them.
enum class LoadOutSlot : int { Primary = 0, Secondary = 1, Knife = 2, Grenade = 3 };

class ClassLoadOutTarget {
  public:
    virtual PlayerClassLoadOut& LoadOutOf(PlayerClass pc) = 0;
    // True when the target carries weapon `id` and it is of a type the slot takes.
    virtual bool TakesInSlot(int id, LoadOutSlot slot) const = 0;
    // The equipment list from a record: 0 primary, 1 secondary, 2 grenade, 3 knife.
    virtual void FillEquipment(const PlayerClassLoadOut& loadout) = 0;
    // The class this player plays the match with.
    virtual PlayerClass MatchClass() const = 0;

  protected:
    ~ClassLoadOutTarget() = default;
};

}  // namespace kora
