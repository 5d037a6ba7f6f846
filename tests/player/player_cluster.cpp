/*
 * Brings a group of clients into a running match, then lets a test read or hurt a player as a
 * chosen client sees it. Play has to succeed first, since the lookups need spawned players. A
 * lookup takes the view ID from player j's own client, finds the view with that ID on client i,
 * and from there reaches the health and the body parts.
 */
#include "player_cluster.h"

#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "platform/engine/engine.h"

namespace kora::test {

// A negative n starts the whole cluster. Failure is returned, so the caller has to assert it.
bool PlayerCluster::Play(int n) {
    if (n < 0) n = size();
    RoomSetup setup;
    setup.mode = mode_;
    setup.map = map;
    if (!StartAll(setup, n)) return false;
    for (int i = 0; i < n; ++i)
        JoinTeam(i, teams_[static_cast<size_t>(i)]);
    // The match starts three seconds after both teams have someone, and everyone spawns again then.
    if (!StepUntil(
            [&] {
                for (int i = 0; i < n; ++i)
                    if (gm(i).GameMatchState != MatchState::Playing || !HasPlayer(i)) return false;
                return true;
            },
            1000))
        return false;
    // The extra time outlasts the spawn protection, which would otherwise spoil the first hits;
    // the loop below confirms this on every client's copy of every player.
    StepSeconds(4.5f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            gx_PlayerDamageManager* h = Health(i, j);
            if (h == nullptr || h->isProtectionEnable()) return false;
        }
    return true;
}

// Gives 0 while the player has no body or view, which Health turns into null.
int PlayerCluster::ViewOf(int j) {
    net::NetView* v = gm(j).LocalActor.ActorView.get();
    return gm(j).OurPlayer && v != nullptr ? v->ViewID() : 0;
}

gx_PlayerDamageManager* PlayerCluster::Health(int i, int j) {
    const int view = ViewOf(j);
    if (view == 0) return nullptr;
    net::NetView* copy = client(i).FindView(view);
    return copy != nullptr ? copy->GetComponent<gx_PlayerDamageManager>() : nullptr;
}

gx_BodyPart* PlayerCluster::Part(int i, int j, const std::string& part) {
    gx_PlayerDamageManager* h = Health(i, j);
    if (h == nullptr) return nullptr;
    for (gx_BodyPart* p : With(i, [&] {
             std::vector<gx_BodyPart*> parts;
             // The true includes inactive children in the search.
             h->gameObject().GetComponentsInChildren(parts, true);
             return parts;
         }))
        if (p->gameObject().name() == part) return p;
    return nullptr;
}

void PlayerCluster::Hit(int i, int j, float damage, const std::string& part, int gun) {
    gx_BodyPart* p = Part(i, j, part);
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_NE(p, nullptr) << "no " << part << " on client " << i << "'s copy of player " << j;
    With(i, [&] {
        p->GetDamage(damage, client(i).NickName(), DamageCause::Player, p->transform().position(), gun);
    });
}

std::vector<float> PlayerCluster::HealthEverywhere(int j) {
    std::vector<float> out;
    for (int i = 0; i < size(); ++i) {
        gx_PlayerDamageManager* h = Health(i, j);
        // A missing copy reads -1, distinct from a health of 0.
        out.push_back(h != nullptr ? h->health : -1.0f);
    }
    return out;
}

int PlayerCluster::Kills(int i) {
    return With(i, [&] { return PlayerProperties::GetKills(client(i).LocalPlayer()); });
}
int PlayerCluster::Deaths(int i) {
    return With(i, [&] { return PlayerProperties::GetDeaths(client(i).LocalPlayer()); });
}
int PlayerCluster::Score(int i) {
    return With(i, [&] { return PlayerProperties::GetPlayerScore(client(i).LocalPlayer()); });
}
int PlayerCluster::RoomScore(int i, const char* key) {
    return PropertyValues::Int(client(i).RoomProperties(), key, 0);
}

}  // namespace kora::test
