#pragma once
// A harmful trigger volume: a map hazard (repeating map damage while a player stays inside) or the fire of a
// thrown molotov (credited to the thrower with the thrown weapon).
#include <optional>
#include <string>
#include <vector>

#include "core/network_helper.h"
#include "player/damage_data.h"

namespace kora {

class gx_PlayerDamageManager;

enum class AreaType { Repeting = 0, OneTime = 1 };

class gx_DamageArea : public gx_NetworkHelper {
  public:
    AreaType m_Type = AreaType::OneTime;
    int Damage = 5;
    bool isPlayerCaused = false;
    std::optional<DamageData> cacheInformation;
    std::vector<Ref<gx_PlayerDamageManager>> AllHitted;
    std::vector<Ref<GameObject>> AIHitted;  // bots in the area, by their root
    bool isNetwork = false;
    int WeaponID = 0;  // the weapon that made the area, credited for its damage

    void SetInfo(const std::string& from, bool isNetwork);

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;
};

}  // namespace kora
