// Damage over three clients with latency: what every client agrees on for hits, blocks and kills.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_data.h"
#include "hud/kill_cam.h"
#include "match/player_ui_bank.h"
#include "match/ui_references.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/body_part_manager.h"
#include "player/crosshair.h"
#include "player/decal_icon.h"
#include "player/player_animations.h"
#include "player_cluster.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;

TEST(Damage, AHitLeavesEqualHealthEverywhereWithThePartsBonus) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.Hit(0, 1, 30, "Spine");  // multiplier 1: 30 + 1
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{69, 69, 69}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Health(i, 1)->m_LastShot, "player0") << i;
    // The victim's own copy shows it; the shooter's crosshair marks the hit.
    EXPECT_GT(c.Health(1, 1)->damageAlphaValue, 0.0f);
    EXPECT_EQ(c.Get<gx_UCrosshair>(0)->Hits, 1);
    EXPECT_EQ(c.Get<gx_UCrosshair>(2)->Hits, 0);
    // Remote copies are registered under their owners' names.
    ASSERT_EQ(c.gm(0).OthersActorsInScene.size(), 2u);
    EXPECT_EQ(c.gm(0).OthersActorsInScene[0].Name.rfind("player", 0), 0u);
    EXPECT_NE(c.gm(0).FindActor(std::string_view("player1")), nullptr);
    // The victim's health label and bar.
    gx_PlayerUIBank* bank = c.Get<gx_PlayerUIBank>(1);
    EXPECT_EQ(bank->HealthText->text, "69<size=12>/100</size>");
    EXPECT_NEAR(bank->HealthBar->fill(), 0.69f, 1e-5f);
    EXPECT_EQ(c.Get<gx_PlayerUIBank>(0)->HealthText->text, "100<size=12>/100</size>");
}

TEST(Damage, BlockedHitsSendNothing) {
    PlayerCluster c({kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    // A teammate's copy without friendly fire: only the hit reaction on the shooter's copy.
    auto* reaction =
        c.With(0, [&] { return c.Health(0, 2)->GetComponentInChildren<gx_PlayerAnimations>(true); });
    ASSERT_NE(reaction, nullptr);
    EXPECT_FALSE(c.Health(0, 2)->DamageEnabled) << "friendly fire is off in this room";
    c.Hit(0, 2, 40);
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(2), (std::vector<float>{100, 100, 100}));
    EXPECT_EQ(reaction->HitCount, 1);

    // Waiting for players: nothing.
    for (int i = 0; i < 3; ++i)
        c.gm(i).GameMatchState = MatchState::Waiting;
    c.Hit(0, 1, 40);
    c.With(1, [&] { c.Health(1, 1)->GetFallDamage(40); });
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100, 100}));
    for (int i = 0; i < 3; ++i)
        c.gm(i).GameMatchState = MatchState::Playing;

    // A fresh spawn is protected from shots and falls alike.
    c.With(1, [&] { c.gm(1).SpawnPlayer(Team::Recon); });
    c.Step(10);
    ASSERT_TRUE(c.Health(0, 1)->isProtectionEnable());
    c.Hit(0, 1, 40);
    c.With(1, [&] { c.Health(1, 1)->GetFallDamage(40); });
    c.Step(10);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100, 100}));
    c.StepSeconds(3.0f);
    EXPECT_FALSE(c.Health(0, 1)->isProtectionEnable());
    EXPECT_FALSE(c.Health(1, 1)->isProtectionEnable());
    EXPECT_EQ(c.hud(1).SpawnProtectionText->text, "SPAWN PROTECTION DISABLE IN: <b>0</b>");
}

GameObject* Ragdoll(PlayerCluster& c, int i, const std::string& name) {
    return c.With(i, [&]() -> GameObject* {
        for (gx_BodyPartManager* body : FindObjectsOfType<gx_BodyPartManager>())
            if (body->transform().parent() == nullptr && body->gameObject().name() == name)
                return &body->gameObject();
        return nullptr;
    });
}

TEST(Death, VictimKillerAndBystandersEachDoTheirPart) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.With(1, [] { gx_GameData::Instance()->PlayerRespawnTime = 6; });
    const int victimView = c.ViewOf(1);
    c.Hit(0, 1, 40, "Head");
    c.Hit(0, 1, 80, "Head");
    c.Step(20);
    // Every copy is dead at 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.Health(i, 1) == nullptr || c.Health(i, 1)->dead) << i;
    }
    // The victim: a death, its ragdoll named "YOU", the kill camera on the killer, the panel.
    EXPECT_EQ(c.Deaths(1), 1);
    GameObject* you = Ragdoll(c, 1, "YOU");
    ASSERT_NE(you, nullptr);
    auto* body = you->GetComponent<gx_BodyPartManager>();
    ASSERT_NE(body->KillCameraCache.get(), nullptr);
    auto* cam = body->KillCameraCache->GetComponent<gx_KillCam>();
    EXPECT_EQ(cam->Killer, "player0");
    EXPECT_EQ(cam->target.get(), &c.Health(1, 0)->transform());
    EXPECT_TRUE(c.hud(1).KillCamPanel->activeSelf());
    EXPECT_EQ(c.client(1).FindView(victimView), nullptr) << "the dead object is gone after 0.15 s";
    // The killer: a head-shot kill, its score, its team's score, the feed line.
    EXPECT_EQ(c.Kills(0), 1);
    EXPECT_EQ(c.Score(0), 50 + 25);
    EXPECT_EQ(c.gm(0).Headshots, 1);
    EXPECT_EQ(c.Feed(0).Lines.back(), "player0 HeadShot! [Kestrel AR] player1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.RoomScore(i, "Team1Score"), 1) << i;
    EXPECT_EQ(c.Kills(2), 0);
    EXPECT_EQ(c.Deaths(0), 0);
    // Death icons over fallen teammates only: client 2 is on the victim's team, client 0 is not.
    auto icons = [&](int i) {
        return c.With(i, [] {
            int n = 0;
            for (gx_DecalIcon* icon : FindObjectsOfType<gx_DecalIcon>())
                n += icon->gameObject().activeSelf();
            return n;
        });
    };
    EXPECT_EQ(icons(2), 1);
    EXPECT_EQ(icons(0), 0);
    // Remote ragdolls fall and lie on the floor, and go after 10 s; the victim respawns: fade at 4 s, spawn
    // at 6.
    c.StepSeconds(3.5f);
    EXPECT_FALSE(c.hud(1).FinalFadeAlpha->gameObject().activeSelf());
    EXPECT_FALSE(c.HasPlayer(1));
    c.StepSeconds(0.8f);
    EXPECT_TRUE(c.hud(1).FinalFadeAlpha->gameObject().activeSelf()) << "the fade starts at 4 s";
    EXPECT_FALSE(c.HasPlayer(1));
    c.StepSeconds(1.6f);
    EXPECT_TRUE(c.HasPlayer(1)) << "spawned at 6 s";
    EXPECT_EQ(Ragdoll(c, 1, "YOU"), nullptr);
    EXPECT_FALSE(c.hud(1).KillCamPanel->activeSelf());
    EXPECT_EQ(c.With(1, [] { return FindObjectsOfType<gx_KillCam>().size(); }), 0u);
    EXPECT_NE(Ragdoll(c, 2, "Body"), nullptr);
    c.StepSeconds(4.5f);
    EXPECT_EQ(Ragdoll(c, 2, "Body"), nullptr) << "a bystander's ragdoll is gone 10 s after the death";
    EXPECT_EQ(icons(2), 0) << "the icon ends after its show time";
}

TEST(Death, AFallNamesTheVictimAndNoWeapon) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.With(1, [&] { c.Health(1, 1)->GetFallDamage(250); });
    c.Step(10);
    EXPECT_EQ(c.Deaths(1), 1);
    EXPECT_EQ(c.Kills(0), 0);
    EXPECT_EQ(c.Kills(1), 0);
    ASSERT_FALSE(c.Feed(1).Lines.empty());
    EXPECT_EQ(c.Feed(1).Lines.back(), "player1 Death by Fall");
    EXPECT_EQ(c.Feed(1).GunIDs.back(), 5);
}

TEST(Death, OneKillerForHitsPastZeroAndForTwoShootersInOneFrame) {
    PlayerCluster c({kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    // One shooter, two killing hits: the second finds the player dead.
    c.Hit(0, 1, 150);
    c.Hit(0, 1, 150);
    c.Step(10);
    EXPECT_EQ(c.Deaths(1), 1);
    EXPECT_EQ(c.Kills(0), 1);
    c.StepSeconds(6.0f);
    ASSERT_TRUE(c.HasPlayer(1));
    c.StepSeconds(3.5f);  // past its protection
    // Two shooters in the same frame: the service orders the two messages, so every client names the same
    // killer and exactly one of them is credited.
    c.Hit(0, 1, 150);
    c.Hit(2, 1, 150);
    c.Step(10);
    EXPECT_EQ(c.Deaths(1), 2);
    EXPECT_EQ(c.Kills(0) + c.Kills(2), 2) << "one credit for this death";
    EXPECT_EQ(c.RoomScore(1, "Team1Score"), 2);
}

TEST(Death, FreeForAllShowsNoDeathIcons) {
    PlayerCluster c({0, 0, 0}, "FFA");
    ASSERT_TRUE(c.Play());
    c.Hit(0, 1, 200);
    c.Step(20);
    ASSERT_EQ(c.Kills(0), 1);
    EXPECT_EQ(c.RoomScore(0, "Team1Score") + c.RoomScore(0, "Team2Score"), 0) << "no team score";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.With(i, [] { return FindObjectsOfType<gx_DecalIcon>().size(); }), 0u) << i;
}

TEST(Teammates, HitBoxesOfTeammatesIgnoreTheLocalCapsuleAndNothingHappensWithoutOne) {
    PlayerCluster c({kDelta, kRecon, kDelta});
    ASSERT_TRUE(c.Play());
    auto* capsule = c.gm(0).OurPlayer->GetComponent<CharacterController>();
    auto ignored = [&](int j) {
        return c.With(0, [&] {
            return Physics::GetIgnoreCollision(*capsule, *c.Part(0, j, "Spine")->GetComponent<Collider>());
        });
    };
    EXPECT_TRUE(ignored(2)) << "a teammate";
    EXPECT_FALSE(ignored(1)) << "an enemy";
    // Without a local player the call has nothing to ignore against.
    c.With(0, [&] { c.gm(0).DestroyPlayer(true); });
    c.Step(2);
    ASSERT_FALSE(c.HasPlayer(0));
    std::vector<gx_BodyPartManager*> bodies =
        c.With(0, [] { return FindObjectsOfType<gx_BodyPartManager>(); });
    ASSERT_EQ(bodies.size(), 2u);
    gx_BodyPartManager* body = bodies.front();
    c.With(0, [&] { body->IgnorePlayerCollider(); });  // skips: no local player to read
}

}  // namespace
}  // namespace kora::test
