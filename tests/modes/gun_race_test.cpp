// The gun race over the match cluster: each kill the player credits itself puts the next race weapon in
// hand, a spawn holds the current one, the kill past the last entry ends the round on every client, and the
// leader label follows the kills.
#include <gtest/gtest.h>

#include "core/player_properties.h"
#include "match/round_time.h"
#include "mode_cluster.h"
#include "modes/gun_race.h"
#include "weapons/gun_manager.h"

namespace kora::test {
namespace {

constexpr int kAll = 0;

// Looks the manager up afresh on each call, because a respawn gives the client another body and a
// kept pointer would belong to the old one. The result is null while client i has no body.
gx_GunManager* Guns(ModeCluster& c, int i) {
    return c.With(i, [&]() -> gx_GunManager* {
        GameObject* me = c.gm(i).OurPlayer.get();
        return me != nullptr ? me->GetComponentInChildren<gx_GunManager>(true) : nullptr;
    });
}

gx_GunRace& Race(ModeCluster& c, int i) {
    gx_GunRace* race = c.Find<gx_GunRace>(i, "GunRace");
    EXPECT_NE(race, nullptr);
    return *race;
}

TEST(GunRace, EachKillPutsTheNextWeaponInHandAndASpawnHoldsTheCurrentOne) {
    ModeCluster c("HarborGR", {kAll, kAll}, "FFA");
    ASSERT_TRUE(c.Play());
    const std::vector<int> order = Race(c, 0).GunOrderList;
    ASSERT_EQ(order.size(), 5u);
    ASSERT_NE(Guns(c, 0), nullptr);
    EXPECT_EQ(Guns(c, 0)->GetCurrentGunID(), order[0]);
    // order[0] is the weapon of the first spawn, so kill 1 must bring order[1] and kill 2
    // order[2].
    for (int kill = 1; kill <= 2; ++kill) {
        // The victim has to be back before each hit: after kill 1, client 1 must have respawned
        // and client 0 must see its health again, or the second hit would find nobody.
        ASSERT_TRUE(c.StepUntil([&] { return c.HasPlayer(1) && c.Health(0, 1) != nullptr; }, 1000));
        c.StepSeconds(4.0f);  // past the spawn protection
        c.Hit(0, 1, 500);
        c.StepSeconds(0.5f);
        EXPECT_EQ(c.Kills(0), kill);
        EXPECT_EQ(Race(c, 0).CurrentLocalGun, kill);
        ASSERT_NE(Guns(c, 0), nullptr);
        EXPECT_EQ(Guns(c, 0)->GetCurrentGunID(), order[static_cast<size_t>(kill)]) << "kill " << kill;
    }
    // Client 0 dies and comes back with its race weapon, not its loadout.
    ASSERT_TRUE(c.StepUntil([&] { return c.HasPlayer(1) && c.Health(1, 0) != nullptr; }, 1000));
    c.StepSeconds(4.0f);
    // Kept to compare addresses. Waiting for a body that is not null would pass at once with the
    // old one still there, so the new body must also differ from this one.
    const GameObject* before = c.gm(0).OurPlayer.get();
    c.Hit(1, 0, 500);
    ASSERT_TRUE(c.StepUntil(
        [&] { return c.gm(0).OurPlayer.get() != nullptr && c.gm(0).OurPlayer.get() != before; }, 1000));
    c.StepSeconds(0.5f);
    ASSERT_NE(Guns(c, 0), nullptr);
    EXPECT_EQ(Guns(c, 0)->GetCurrentGunID(), order[2]);
}

TEST(GunRace, TheKillPastTheLastEntryEndsTheRoundEverywhere) {
    ModeCluster c("HarborGR", {kAll, kAll, kAll}, "FFA");
    ASSERT_TRUE(c.Play());
    // The five entries have indices 0 to 4, so four kills bring client 1 to index 4, the last
    // weapon, and the round must still run.
    c.With(1, [&] { PlayerProperties::PostKill(c.client(1).LocalPlayer(), 4); });
    c.Step(5);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_FALSE(c.clock(i).isFinish) << "client " << i << ": at the last entry";
    // The fifth kill makes 4 + 1 = 5, which is the list's size: no entry is left, and each
    // client's clock must show the finish.
    c.With(1, [&] { PlayerProperties::PostKill(c.client(1).LocalPlayer(), 1); });
    c.Step(5);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_TRUE(c.clock(i).isFinish) << "client " << i;
}

TEST(GunRace, TheLeaderLabelFollowsTheKillsAndEqualKillsGoInActorOrder) {
    ModeCluster c("HarborGR", {kAll, kAll, kAll}, "FFA");
    ASSERT_TRUE(c.Play());
    const std::string first = c.client(0).NickName(), second = c.client(1).NickName();
    auto label = [&](int i) { return c.hud(i).FFAScoreText->text; };
    // The place shown is the kill count plus one, the entry now being played: no kills read 1/5,
    // two kills 3/5.
    auto text = [](const std::string& who, int place) {
        return "PLAYER WINNING:\n<size=10><color=black>" + who + " | " + std::to_string(place) +
               "/5</color></size>";
    };
    EXPECT_EQ(label(2), text(first, 1)) << "nobody has a kill: the first actor";
    c.With(1, [&] { PlayerProperties::PostKill(c.client(1).LocalPlayer(), 2); });
    c.Step(5);
    for (int i = 0; i < c.size(); ++i)
        EXPECT_EQ(label(i), text(second, 3)) << "client " << i;
    // Client 0 draws level at two kills. Client 1 got there first, yet the label goes back to
    // client 0, so the order of arrival does not count.
    c.With(0, [&] { PlayerProperties::PostKill(c.client(0).LocalPlayer(), 2); });
    c.Step(5);
    EXPECT_EQ(label(2), text(first, 3)) << "equal kills: actor order";
}

TEST(GunRace, AnEmptyListTurnsTheRaceOff) {
    ModeCluster c("HarborGR", {kAll, kAll}, "FFA");
    ASSERT_TRUE(c.Play());
    c.With(0, [&] {
        // A component added in code has no GunOrderList entries, so its getters must give fixed
        // answers instead of indexing the list.
        auto* race = c.runtime(0).CreateGameObject("EmptyRace")->AddComponent<gx_GunRace>();
        EXPECT_FALSE(race->RaceOn());
        EXPECT_EQ(race->GetNextGun(), 0);
        EXPECT_EQ(race->GetCurrentGun(), -1);
        EXPECT_EQ(race->GetGunInfo(Guns(c, 0)->AllGuns), nullptr);
    });
    // One line in all, although several getters ran on the empty list.
    EXPECT_EQ(c.LogCount(0, "the race is off"), 1u);
}

}  // namespace
}  // namespace kora::test
