/*
 * Tracks the local player's place in the weapon order and, from the kill counts in the player
 * properties, the leader and winner. A local kill advances the place and equips the next weapon; a
 * changed kill count refreshes the leader line and may finish the round. The weapon and the win
 * thus follow two separate signals. OnLateUpdate resets the place and the win mark when a new
 * round starts in the same scene, and keeps the leader line on the HUD.
 */
#include "modes/gun_race.h"

#include <algorithm>

#include "core/event_handler.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "match/game_manager.h"
#include "match/round_time.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"
#include "platform/net/network_client.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {

KORA_COMPONENT(gx_GunRace) {
    d.Field("GunOrderList", &gx_GunRace::GunOrderList);
    d.Field("PointAudio", &gx_GunRace::PointAudio);
    d.Field("ParticleEffects", &gx_GunRace::ParticleEffects);
}

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

}  // namespace

void gx_GunRace::Awake() {
    gx_ManagedBehaviour::Awake();
    GameManager = gx_GameManager::Instance();
    TimeManager = gx_RoundTime::Instance();
    if (!RaceOn()) Debug::LogWarning("The gun race has no weapons in its list: the race is off");
}

void gx_GunRace::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    if (!RaceOn()) return;
    gx_NetworkCallbacks::PlayerPropertiesUpdate().Add(
        this, [this](net::Player p, const net::ValueTable& changed) { OnPlayerProperties(p, changed); });
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] { OnLocalSpawn(); });
    gx_EventHandler::OnKill().Add(this, [this](const LocalKillInfo&) { GetNextGun(); });
}

void gx_GunRace::Start() {
    // Gives the label a leader before the first kill changes any property.
    RefreshLeader();
}

void gx_GunRace::OnDisable() {
    // The handlers hold `this`, so they must not stay registered once the component is disabled.
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_EventHandler::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_GunRace::SetGunManager(gx_GunManager* gm) {
    GunManager = gm;
}

int gx_GunRace::GetCurrentGun() const {
    // Also keeps the modulo below from dividing by zero.
    if (!RaceOn()) return -1;
    return GunOrderList[static_cast<size_t>(CurrentLocalGun) % GunOrderList.size()];
}

// Takes the first gun with the current race id, skipping empty references; null when none matches.
gx_Gun* gx_GunRace::GetGunInfo(const std::vector<Ref<gx_Gun>>& guns) const {
    const int id = GetCurrentGun();
    for (const Ref<gx_Gun>& ref : guns)
        if (gx_Gun* gun = ref.get(); gun != nullptr && gun->GunID == id) return gun;
    return nullptr;
}

int gx_GunRace::GetNextGun() {
    if (!RaceOn()) return 0;
    CurrentLocalGun = (CurrentLocalGun + 1) % static_cast<int>(GunOrderList.size());
    // With three entries the place runs 0, 1, 2 and the third kill wraps to 0. The last weapon
    // then stays in hand without sound or effect, since three kills complete the race.
    if (CurrentLocalGun == 0) return 0;
    const GameObject* me = GameManager ? GameManager->OurPlayer.get() : nullptr;
    if (me != nullptr) {
        if (!PointAudio.empty()) AudioSource::PlayClipAtPoint(PointAudio, me->transform().position(), 1);
        if (!ParticleEffects.empty())
            Instantiate(ParticleEffects, me->transform().position() + me->transform().forward() * 1.5f,
                        Quaternion::identity);
    }
    EquipRaceGun();
    return CurrentLocalGun;
}

void gx_GunRace::EquipRaceGun() {
    gx_GunManager* holder = GunManager.get();
    if (holder == nullptr) return;
    const int id = GetCurrentGun();
    for (size_t i = 0; i < holder->AllGuns.size(); ++i)
        if (const gx_Gun* gun = holder->AllGuns[i].get(); gun != nullptr && gun->GunID == id) {
            // ChangeToInstant is given the index in AllGuns, not the gun's id. A weapon already in
            // hand is not changed to again.
            if (holder->GetCurrentGunID() != id) holder->ChangeToInstant(static_cast<int>(i));
            return;
        }
    Debug::LogWarning(
        Format("The gun race's weapon {0} is not carried by the player: the held weapon stays", id));
}

void gx_GunRace::OnLocalSpawn() {
    // The gun manager equips its loadout as it starts; the race weapon replaces it right after.
    Invoke("EquipRaceGun", 0.1f, [this] {
        // The body is looked up when the delay ends, not at the spawn. If it is gone by then, the
        // manager becomes null and EquipRaceGun does nothing.
        const GameObject* me = GameManager ? GameManager->OurPlayer.get() : nullptr;
        SetGunManager(me != nullptr ? me->GetComponentInChildren<gx_GunManager>(true) : nullptr);
        EquipRaceGun();
    });
}

void gx_GunRace::OnPlayerProperties(net::Player target, const net::ValueTable& changed) {
    // Other properties cannot change the order, so the sort is spared for them.
    if (changed.count(std::string(PropertiesKeys::KillsKey)) == 0) return;
    RefreshLeader();
    // Kills past the last entry still pass this test, so the mark lets a round be won once.
    if (!won_ && PlayerProperties::GetKills(target) >= static_cast<int>(GunOrderList.size())) {
        won_ = true;
        OnPlayerWon();
    }
}

net::Player gx_GunRace::GetWinnerPlayer() {
    PlayerList = Client().PlayerList();
    // Most kills first, a player without "Kills" yet at 0, equal kills in actor order.
    std::sort(PlayerList.begin(), PlayerList.end(), [](const net::Player& a, const net::Player& b) {
        const int ka = PlayerProperties::GetKills(a), kb = PlayerProperties::GetKills(b);
        // The actor number breaks ties the same way on every client: actors 2 and 5 with 4 kills
        // each put 2 in front.
        return ka != kb ? ka > kb : a.ActorNumber() < b.ActorNumber();
    });
    return PlayerList.empty() ? net::Player() : PlayerList.front();
}

void gx_GunRace::OnPlayerWon() {
    if (gx_RoundTime* clock = TimeManager.get())
        clock->FinishRound("race won by " + GetWinnerPlayer().NickName());
}

void gx_GunRace::RefreshLeader() {
    if (!RaceOn() || !Client().InRoom()) return;
    const net::Player leader = GetWinnerPlayer();
    const int entries = static_cast<int>(GunOrderList.size());
    // The place is the entry being worked on: of three entries, 0 kills show 1 and 2 kills show 3.
    // The cap keeps the winner's third kill from showing 4.
    const int place = std::min(PlayerProperties::GetKills(leader) + 1, entries);
    leaderText_ = Format(gx_GameTexts::GRPlayerWinning, leader.NickName(), place, entries);
}

void gx_GunRace::OnLateUpdate() {
    if (const gx_RoundTime* clock = TimeManager.get()) {
        // A `Rounds` match starts its next round in this scene: the race starts over.
        if (wasFinished_ && !clock->isFinish) {
            CurrentLocalGun = 0;
            won_ = false;
            RefreshLeader();
        }
        // Stored each frame, so the reset above runs once, on the change from finished to running.
        wasFinished_ = clock->isFinish;
    }
    // Without a leader line, as when the race is off, the label keeps its other text.
    if (leaderText_.empty()) return;
    // The room settings write their own leader line into the same label each frame; the race's wins.
    if (gx_UIReferences* hud = gx_UIReferences::Instance())
        if (Text* label = hud->FFAScoreText.get(); label != nullptr && label->text != leaderText_)
            label->text = leaderText_;
}

}  // namespace kora
