#pragma once
// The health of one player object on every client. The client that detects a hit sends "SyncDamage"
// through the player's view; the service relays it to every client, the sender included, in one order, and
// each copy subtracts it and reaches death on its own. The victim's own client counts the death, shows the
// kill camera and respawns from its detached ragdoll; the killer's client credits the kill.
#include <optional>
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "hud/actor_health.h"
#include "platform/engine/field_codec.h"
#include "platform/net/message_info.h"
#include "player/damage_data.h"

namespace kora {

class CanvasGroup;
class CharacterController;
class Image;
class Text;
class gx_BodyPartManager;
class gx_DamageIndicator;
class gx_KillFeed;

class gx_PlayerDamageManager : public gx_ManagedBehaviour, public ActorHealth {
  public:
    GX_MANAGED_TICKS(gx_PlayerDamageManager)

    // Designer settings.
    bool DamageEnabled = true;
    float health = 100;
    float maxHealth = 100;
    float StartRegenerateIn = 4;
    float RegenerationSpeed = 3;
    int SpawnProtectedTime = 3;
    float DeathIconShowTime = 5;
    std::string DeathIcon;
    Color HealthColorLow = Color(1, 0.2f, 0.2f, 1);  // the health colour gradient's two ends
    Color HealthColorHigh = Color(1, 1, 1, 1);
    Color CurColor = Color(0, 0, 0, 0);
    float ShakeTime = 0.07f;
    float ShakeAmount = 2.5f;
    std::vector<std::string> HitsSound;
    std::vector<std::string> InjuredSounds;
    TemplateRef KillCamTemplate;
    Ref<gx_BodyPartManager> BodyManager;

    // Runtime state.
    bool dead = false;
    std::string m_LastShot;
    int protecTime = 0;
    float TimeToRegenerate = 4;
    bool HealthRegeneration = true;
    int m_RepetingDamage = 1;
    std::optional<DamageData> RepetingDamageInfo;
    float damageAlphaValue = 0;
    float nextHealthSend = 0;
    bool isSuscribed = false;

    bool isProtectionEnable() const { return protecTime > 0; }

    void GetDamage(const DamageData& e);
    void GetFallDamage(float damage);
    void Suicide();
    void DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info);
    void CancelRepetingDamage();

    // Remote calls.
    void SyncDamage(float damage, std::string killer, int cause, Vector3 direction, bool isHeadShot,
                    int weaponID, net::Player sender, const net::MessageInfo& info);
    void PickUpHealth(float newHealth, const net::MessageInfo& info);
    void RpcSyncHealth(float newHealth, const net::MessageInfo& info);

    // The HUD reads it (kill-camera panel).
    float CurrentHealth() const override { return health; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void Die(const std::string& killer, bool isHeadShot, DamageCause cause, int gunID, Vector3 hitPos,
             net::Player sender);
    void AddKill(bool m_heat, const std::string& m_weapon, int W_id);
    void OnPickUp(int amount);
    void OnNetworkPlayerConnected(net::Player player);
    void UpdateUI();
    void SendDamage(float damage, const std::string& from, DamageCause cause, Vector3 direction,
                    bool headShot, int gunID);
    bool Blocked() const;
    void PlaySound(const std::vector<std::string>& clips);
    void StartProtection();
    Sequence DestroyThis();

    Ref<CharacterController> controller_;
    Ref<gx_DamageIndicator> indicator_;
    Ref<CanvasGroup> damageAlpha_;
    Ref<Text> healthText_;
    Ref<Image> healthBar_;
    int shownHealth_ = -1;
    float shownMax_ = -1;
};

}  // namespace kora
