#pragma once
// One weapon a bot can carry: a catalogue gun by id, with the bot's own magazine, rate and damage.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace kora {

struct AIWeapon {
    std::string Name;
    int GunID = 0;
    int Bullets = 30;
    float AttackRate = 3;
    float Damage = 20;
    std::string BulletName = "bullet";
    Ref<GameObject> WeaponObject;
    Ref<Transform> FirePoint;
    std::string FireAudio;
    std::vector<std::string> ReloadAudio;
};

}  // namespace kora
