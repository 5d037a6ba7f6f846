#pragma once
// One body-part collider of a bot (tagged "AI"): hands a hit to the bot's health, 100 for the head.
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/physics/collider.h"
#include "weapons/bot_damage_target.h"

namespace kora {

class gx_AIShooterHealth;

class gx_AIHitBox : public Component, public BotDamageTarget {
  public:
    Ref<gx_AIShooterHealth> AI;
    Ref<Collider> m_Collider;
    bool isHead = false;

    void DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                  Team team, bool headShot) override;
    void DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) override;
    void CancelRepetingDamage() override;

    void Awake() override;
};

}  // namespace kora
