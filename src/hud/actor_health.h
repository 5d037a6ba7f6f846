#pragma once
// The health a HUD panel shows for an actor: the damage handling of a player and the health of a bot
// implement it on the actor's root object, so the HUD reads both without knowing either.

namespace kora {

class ActorHealth {
  public:
    virtual ~ActorHealth() = default;
    virtual float CurrentHealth() const = 0;
};

}  // namespace kora
