// The bot's weapon (fire delays, grenades, the lob) and health (head boxes, death at zero, team damage).
#include <gtest/gtest.h>

#include "bots/ai_hit_box.h"
#include "bots_fixture.h"
#include "platform/engine/engine.h"

namespace kora::test {
namespace {

// A match with one client and one Delta bot put at a fixed spot. Tests make a new one per case, so
// damage and ammunition do not carry over.
struct BotOnMap {
    MatchCluster c{1};
    gx_AIShooterAgent* bot = nullptr;

    explicit BotOnMap(const std::string& mode = "TDM") {
        RoomSetup setup;
        setup.mode = mode;
        // ASSERT_TRUE returns from the function it is in, which a constructor does not allow, so a
        // failed start is only recorded here.
        EXPECT_TRUE(c.StartAll(setup));
        bot = PlaceBot(c, 0, Team::Delta, Vector3(-16, 0, -4));
        c.Step(2);
    }
    // Runs fn with client 0 current and hands back its result; calls into the bot's components go
    // through here.
    template <class F>
    auto Do(F&& fn) {
        return c.With(0, fn);
    }
    // The hit goes through a hit box and not straight to AIHealth, because the box is what turns a
    // head hit into 100 damage.
    void Hit(int damage, Team from, bool head = false) {
        Do([&] {
            std::vector<gx_AIHitBox*> boxes;
            bot->gameObject().GetComponentsInChildren(boxes, true);
            gx_AIHitBox* box = nullptr;
            for (gx_AIHitBox* b : boxes)
                if (b->isHead == head) box = b;
            // This leaves only the lambda, so the steps below still run after a failure.
            ASSERT_NE(box, nullptr);
            box->DoDamage(damage, "test", Vector3(), -1, false, from, false);
        });
        c.Step(2);
    }
};

TEST(BotHealth, AHeadBoxDeals100AndZeroHealthIsDeath) {
    struct Case {
        int damage;
        bool head;
        bool dies;
    };
    // A 5 on the head counts as 100 and kills. On the body, 100 brings the health to exactly 0,
    // which is death, while 99 leaves 1.
    const Case cases[] = {{5, true, true}, {100, false, true}, {99, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.damage) + (k.head ? " on the head" : ""));
        BotOnMap m;
        m.Hit(k.damage, Team::Recon, k.head);
        EXPECT_EQ(m.bot->death(), k.dies);
        EXPECT_EQ(m.bot->AIHealth->Health, k.head ? 0 : 100 - k.damage);
        if (k.dies) {
            // The dead bot's object is renamed, and this mark in the name is how its death shows
            // in the scene.
            EXPECT_NE(m.bot->gameObject().name().find(" (die)"), std::string::npos);
        }
        // Damage to a dead bot changes nothing.
        m.Hit(10, Team::Recon);
        // The survivor of 99 has 1 health left and takes 10 more, ending at 100 - 99 - 10 = -9:
        // health is not held at zero. The dead stay at 0.
        EXPECT_EQ(m.bot->AIHealth->Health, k.head ? 0 : 100 - k.damage - (k.dies ? 0 : 10));
    }
}

TEST(BotHealth, TeamDamageIsBlockedInTeamDeathmatchOnly) {
    for (const char* mode : {"TDM", "CTF"}) {
        SCOPED_TRACE(mode);
        BotOnMap m(mode);
        // The attacker has the bot's own team. TDM drops the hit and leaves 100; CTF lets it
        // through, so 100 - 30 = 70.
        m.Hit(30, Team::Delta);
        EXPECT_EQ(m.bot->AIHealth->Health, std::string(mode) == "TDM" ? 100 : 70);
    }
}

TEST(BotWeapon, FireDelaysFollowTheReason) {
    BotOnMap m;
    gx_AIShooterWeapon& w = *m.bot->AIWeapon;
    ASSERT_GE(w.WeaponID, 0);
    // At 8 units the target is nearer than the 10 at which the grenade test expects no throw, so
    // each Fire should be a shot.
    m.bot->Target = Ref<Transform>(PlaceMarker(m.c, 0, m.bot->transform().position() + Vector3(0, 0, 8)));
    // This test of the view sets playerInFront, so it has to run after the target is placed and
    // before firing.
    m.Do([&] { m.bot->FrontAndObstacleTests(); });
    ASSERT_TRUE(m.bot->playerInFront());
    const float rate = w.Weapon()->AttackRate;
    for (FireReason reason : {FireReason::Normal, FireReason::Forced, FireReason::OnMove}) {
        // The OnMove delay varies within a range, so one shot would prove little.
        for (int i = 0; i < 20; ++i) {
            m.Do([&] {
                // Clearing the wait, the magazine and the burst count makes every round start
                // alike; otherwise the delay set by the last shot would block this one.
                w.attackTime = 0;
                w.canFire = true;
                w.bullets = 30;
                w.FollowingShoots = 0;
                const int before = w.ShotsFired;
                w.Fire(reason);
                ASSERT_EQ(w.ShotsFired, before + 1);
                const float delay = w.attackTime - Time::time();
                if (reason == FireReason::OnMove) {
                    // With a rate of 0.1 the wait after a shot on the move would lie between 0.2
                    // and 0.5; the other reasons wait 0.1.
                    EXPECT_GE(delay, 2 * rate - 1e-4f);
                    EXPECT_LE(delay, 5 * rate + 1e-4f);
                } else {
                    EXPECT_NEAR(delay, rate, 1e-4f);
                }
            });
        }
    }
}

TEST(BotWeapon, NoGrenadeAtANearTargetOrEarlyInABurst) {
    struct Case {
        float distance;
        int shotsBefore;
        bool mayThrow;
    };
    // Distance and burst length must both allow the throw: 10 units is too near even after 10
    // shots, and at 20 units 5 shots are too few.
    const Case cases[] = {{10, 10, false}, {20, 5, false}, {20, 10, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.distance) + " m after " + std::to_string(k.shotsBefore) + " shots");
        BotOnMap m;
        gx_AIShooterWeapon& w = *m.bot->AIWeapon;
        m.bot->Target =
            Ref<Transform>(PlaceMarker(m.c, 0, m.bot->transform().position() + Vector3(0, 0, k.distance)));
        m.Do([&] {
            m.bot->FrontAndObstacleTests();
            // A throw is not certain on any one call, so up to 300 are tried, stopping as soon as
            // the starting stock of 3 goes down.
            for (int i = 0; i < 300 && w.Grenades == 3; ++i) {
                w.attackTime = 0;
                w.canFire = true;
                w.bullets = 30;
                // Set again on each try, or the burst would grow past 5 and the second case would
                // no longer test an early shot.
                w.FollowingShoots = k.shotsBefore;
                w.Fire(FireReason::Forced);
            }
        });
        EXPECT_EQ(w.Grenades < 3, k.mayThrow);
    }
}

TEST(BotWeapon, TheLobLandsOnAReachableTargetAndGoesFlatOutOfReach) {
    const Vector3 g(0, -9.81f, 0);
    const Vector3 from(0, 1.5f, 0);
    for (Vector3 target : {Vector3(12, 0, 0), Vector3(5, 2, 9), Vector3(-14, -1, 3)}) {
        const Vector3 v = gx_AIShooterWeapon::LobVelocity(from, target, g);
        // The launch speed is fixed at 15; only the direction is solved for.
        EXPECT_NEAR(v.magnitude(), 15.0f, 0.05f);
        // Fly it in small steps until it comes down to the target's height.
        Vector3 p = from, vel = v;
        const float dt = 0.0005f;
        bool rising = true;
        // The second target is higher than the start, so height alone would end the loop at once;
        // rising keeps it going through the climb. The limit is 40000 steps of 0.0005, or 20
        // seconds of flight.
        for (int i = 0; i < 40000 && (rising || p.y > target.y); ++i) {
            vel += g * dt;
            p += vel * dt;
            rising = vel.y > 0 || p.y > target.y + 5;
        }
        EXPECT_LE(Vector3::Distance(p, target), 1.0f) << target.x << " " << target.z;
    }
    // The target is 100 away on the ground, while a speed of 15 carries about 23 on level ground.
    // The fallback takes the flat direction (0.6, 0.8), adds 0.7 upwards and multiplies by 15
    // without normalising, giving (9, 10.5, 12).
    const Vector3 far = gx_AIShooterWeapon::LobVelocity(from, Vector3(60, 0, 80), g);
    EXPECT_NEAR(far.x, 0.6f * 15, 1e-3f);
    EXPECT_NEAR(far.z, 0.8f * 15, 1e-3f);
    EXPECT_NEAR(far.y, 0.7f * 15, 1e-3f);
}

}  // namespace
}  // namespace kora::test
