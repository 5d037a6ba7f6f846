#pragma once
// What the look and auto-fire code asks of the player's weapons. The gun manager implements it; while the
// player carries no gun every answer is "no", so look and auto-fire work before any weapon exists.
namespace kora {

class PlayerWeapons {
  public:
    virtual ~PlayerWeapons() = default;
    // A weapon is in hand.
    virtual bool HasCurrentWeapon() const = 0;
    // The weapon in hand is aimed (false without one).
    virtual bool IsCurrentWeaponAimed() const = 0;
    // Drops the weapon in hand (the death drop); nothing without one.
    virtual void ThrwoCurrent(bool AutoDestroy) = 0;
};

}  // namespace kora
