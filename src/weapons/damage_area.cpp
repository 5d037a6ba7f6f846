/*
 * Turns trigger contacts into damage on players and bots. SetInfo marks an area as caused by a
 * player and stores whom to credit; an area without that call deals uncredited damage. Entering
 * either hurts a player once or starts repeating damage, and the lists of victims let leaving or
 * disabling the area stop it. Players are tracked by their damage component, bots by their root
 * object.
 */
#include "weapons/damage_area.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "player/player_damage_manager.h"
#include "weapons/bot_damage_target.h"

namespace kora {

KORA_COMPONENT(gx_DamageArea) {
    d.Field("m_Type", &gx_DamageArea::m_Type);
    d.Field("Damage", &gx_DamageArea::Damage);
}

// Call it before anyone enters: damage already started keeps the information it was started with.
void gx_DamageArea::SetInfo(const std::string& from, bool network) {
    isNetwork = network;
    isPlayerCaused = true;
    DamageData info;
    info.Actor = net::NetworkClient::Get().LocalPlayer();
    info.Cause = DamageCause::Player;
    info.From = from;
    cacheInformation = info;
}

void gx_DamageArea::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    if (object.CompareTag("Player")) {
        auto* victim = object.GetComponent<gx_PlayerDamageManager>();
        if (victim == nullptr) return;
        // A one-time area hurts again on each new entry. It starts nothing that repeats, so the
        // victim is not listed.
        if (m_Type == AreaType::OneTime) {
            DamageData e;
            e.Damage = static_cast<float>(Damage);
            e.Cause = DamageCause::Fire;
            e.Direction = transform().position();
            victim->GetDamage(e);
            return;
        }
        if (!isPlayerCaused || !cacheInformation) {
            victim->DoRepetingDamage(Damage, 1, std::nullopt);
        } else {
            cacheInformation->Direction = transform().position();
            // The thrown weapon's own id: the catalogue need not hold a weapon of any given name.
            cacheInformation->GunID = WeaponID;
            victim->DoRepetingDamage(Damage, 1, cacheInformation);
        }
        AllHitted.emplace_back(victim);
        return;
    }
    // A bot burns once, asked by one client: the thrower's, or the master's for an area of the map.
    const bool thrower = !isNetwork && isPlayerCaused && cacheInformation;
    // The master client answers for map areas because they have no thrower; otherwise each client
    // would ask for the same burn.
    const bool mapArea = !isPlayerCaused && net::NetworkClient::Get().IsMasterClient();
    if (object.CompareTag("AI") && (thrower || mapArea)) {
        GameObject& root = object.transform().root().gameObject();
        auto* bot = root.GetComponent<BotDamageTarget>();
        if (bot == nullptr) return;
        // A bot can have several colliders under one root. If two of them enter, the second finds
        // the root listed and starts no second burn.
        if (std::any_of(AIHitted.begin(), AIHitted.end(),
                        [&root](const auto& r) { return r.get() == &root; }))
            return;
        if (thrower) {
            cacheInformation->Direction = transform().position();
            cacheInformation->GunID = WeaponID;
            bot->DoRepetingDamage(Damage, 1, cacheInformation);
        } else {
            bot->DoRepetingDamage(Damage, 1, std::nullopt);
        }
        AIHitted.emplace_back(&root);
    }
}

void gx_DamageArea::OnTriggerExit(Collider& other) {
    GameObject& object = other.gameObject();
    if (object.CompareTag("Player")) {
        auto* victim = object.GetComponent<gx_PlayerDamageManager>();
        if (victim == nullptr || m_Type != AreaType::Repeting) return;
        victim->CancelRepetingDamage();
        // The same pass drops references to players that no longer exist.
        std::erase_if(AllHitted, [victim](const auto& r) { return r.get() == victim || !r; });
        return;
    }
    if (object.CompareTag("AI")) {
        GameObject& root = object.transform().root().gameObject();
        auto* bot = root.GetComponent<BotDamageTarget>();
        if (bot == nullptr) return;
        std::erase_if(AIHitted, [&root](const auto& r) { return r.get() == &root || !r; });
        if (m_Type == AreaType::Repeting) bot->CancelRepetingDamage();
    }
}

void gx_DamageArea::OnDisable() {
    // The credit ends with this activation; an area used again needs a new SetInfo.
    cacheInformation.reset();
    // A player still inside would otherwise keep burning after the area is gone.
    for (const auto& r : AllHitted)
        if (gx_PlayerDamageManager* victim = r.get()) victim->CancelRepetingDamage();
    AllHitted.clear();
}

}  // namespace kora
