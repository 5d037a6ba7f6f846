#pragma once
// A bot's health. A hit becomes one "RpcDoDamage" through the service to every client (the sender too), so
// every copy applies hits in the same order and a kill is credited once. On death every copy marks the body
// " (die)"; the master records the death, scores team deathmatch, queues the respawn and removes the body.
#include <optional>
#include <string>

#include "core/network_helper.h"
#include "platform/net/message_info.h"
#include "player/damage_data.h"
#include "weapons/bot_damage_target.h"

namespace kora {

class gx_AIAnimation;
class gx_AIMananger;
class gx_AIShooterAgent;

class gx_AIShooterHealth : public gx_NetworkHelper, public BotDamageTarget {
  public:
    int Health = 100;
    std::string DeathIcon;
    Ref<gx_AIShooterAgent> Agent;
    Ref<gx_AIMananger> AIManager;
    int LastActorEnemy = -1;
    Ref<gx_AIAnimation> AIAnim;
    int m_RepetingDamage = 1;
    std::optional<DamageData> RepetingDamageInfo;

    void DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID, bool fromBot,
                  Team team, bool headShot) override;
    void DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) override;
    void CancelRepetingDamage() override;

    void Awake() override;

    void RpcDoDamage(int damage, std::string weapon, Vector3 direction, int attackerView, bool fromBot,
                     bool headShot, const net::MessageInfo& info);
    void RpcSync(int health, const net::MessageInfo& info);

  private:
    bool MayDamage(const net::MessageInfo& info, int attackerView, bool fromBot) const;
    void Die(const std::string& weapon, Vector3 direction, int attackerView, bool fromBot, bool headShot);
    bool dead_ = false;
};

}  // namespace kora
