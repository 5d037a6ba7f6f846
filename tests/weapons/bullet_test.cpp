// Bullets and the pool: what a shot leaves where it lands, who it hurts, and how pooled objects are reused.
#include <gtest/gtest.h>

#include "core/object_pooling.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "player_cluster.h"
#include "weapons/bullet.h"
#include "weapons/projectile.h"

namespace kora::test {
namespace {

// Teams are given to PlayerCluster by player index, so {kDelta, kRecon} makes players 0 and 1
// enemies.
constexpr int kDelta = 1, kRecon = 2;

// Client i fires a pooled bullet from `from` towards `to`.
gx_Bullet* Fire(MatchCluster& c, int i, Vector3 from, Vector3 to, float damage = 30, bool isNetwork = false,
                float speed = 300) {
    // Runs as client i, so Instance() is that client's pool. The return type is spelled out
    // because the lambda returns both nullptr and a gx_Bullet pointer, which cannot be deduced
    // together.
    return c.With(i, [&]() -> gx_Bullet* {
        // Only the direction is taken from `to`; the bullet does not stop there. The two points
        // must differ, or there is no direction to look in.
        GameObject* go =
            gx_ObjectPooling::Instance()->Instantiate("bullet", from, Quaternion::LookRotation(to - from));
        if (go == nullptr) return nullptr;
        auto* bullet = go->GetComponent<gx_Bullet>();
        BulletData data;
        data.Damage = damage;
        data.Speed = speed;
        data.ImpactForce = 100;
        data.Position = from;
        data.WeaponID = 3;
        // False stands for the shooter's own bullet, true for the copy that another client shows
        // of it.
        data.isNetwork = isNetwork;
        bullet->SetUp(data);
        return bullet;
    });
}

// Active pooled objects of `key` near `point`.
int Near(MatchCluster& c, int i, const std::string& key, Vector3 point, float within = 0.3f) {
    // Counts on client i alone. Idle pool objects keep their last position, so the
    // activeInHierarchy check is what keeps old decals out of the count, and the null check skips
    // entries whose object is gone.
    return c.With(i, [&] {
        int n = 0;
        for (const auto& pool : gx_ObjectPooling::Instance()->PoolObjectList) {
            if (pool.Name != key) continue;
            for (const auto& r : pool.PoolList)
                if (GameObject* go = r.get(); go != nullptr && go->activeInHierarchy() &&
                                              Vector3::Distance(go->transform().position(), point) < within)
                    ++n;
        }
        return n;
    });
}

TEST(Bullet, EachSurfaceTakesItsDecalAndThinWallsStopFastShots) {
    struct Case {
        const char* surface;
        const char* decal;
    };
    // Glass and the empty surface both expect the general "decal"; the empty one is tagged
    // "Untagged" below.
    const Case cases[] = {{"Wood", "decalw"}, {"Concrete", "decalc"}, {"Metal", "decalm"},
                          {"Dirt", "decals"}, {"Water", "decalwt"},   {"Glass", "decal"},
                          {"", "decal"}};
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    for (size_t k = 0; k < std::size(cases); ++k) {
        // A wall 5 cm thick; the bullet covers 40 m per frame.
        const Vector3 wall(30.0f + 3.0f * static_cast<float>(k), 3, 30);
        c.With(0, [&] {
            GameObject* go = Runtime::Get().CreateGameObject("Wall");
            go->SetTag(cases[k].surface[0] ? cases[k].surface : "Untagged");
            go->transform().SetPosition(wall);
            go->AddComponent<BoxCollider>()->size = Vector3(2, 2, 0.05f);
        });
        c.Step(2);
        // Starts 60 m before the wall, so the first frame ends 20 m short and the second would end
        // 20 m beyond. Comparing positions at frame ends alone would miss the wall.
        Fire(c, 0, wall - Vector3(0, 0, 60), wall + Vector3(0, 0, 10), 30, false, 2000);
        c.Step(4);
        // The decal belongs on the near face, half the 5 cm thickness in front of the wall's
        // centre.
        const Vector3 point = wall - Vector3(0, 0, 0.025f);
        EXPECT_EQ(Near(c, 0, cases[k].decal, point), 1) << cases[k].surface;
    }
}

TEST(Bullet, AnotherClientsCopyLeavesBloodButNoDamageAndNoPush) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    const Vector3 spine = c.Part(0, 1, "Spine")->transform().position();
    const Vector3 from = spine + Vector3(0, 0, -4);
    // The copy is fired first, while health is still full, so any damage from it would show as
    // less than 100 on either client.
    Fire(c, 0, from, spine, 30, true);
    c.Step(5);
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{100, 100}));
    EXPECT_EQ(Near(c, 0, "blood", spine, 0.5f), 1);
    Fire(c, 0, from, spine, 30, false);
    c.Step(10);
    // One entry per client, and both must agree. The hit takes 31 points for a Damage of 30, so
    // the expected value is not simply 100 - 30.
    EXPECT_EQ(c.HealthEverywhere(1), (std::vector<float>{69, 69}));

    // A loose crate: pushed by the owner's bullet only.
    Rigidbody* crate = c.With(0, [] {
        GameObject* go = Runtime::Get().CreateGameObject("Crate");
        go->transform().SetPosition(Vector3(-18, 0.5f, -2));
        go->AddComponent<BoxCollider>();
        return go->AddComponent<Rigidbody>();
    });
    // Lets the crate come to rest before its position is read; otherwise its own settling would
    // count as a push. Both distances below are measured from this resting place, so the copy has
    // to go before the owner's bullet.
    c.Step(50);
    const Vector3 at = crate->position();
    Fire(c, 0, at + Vector3(0, 0, -5), at, 30, true);
    c.Step(10);
    EXPECT_LT(Vector3::Distance(crate->position(), at), 0.01f) << "a copy pushes nothing";
    Fire(c, 0, at + Vector3(0, 0, -5), at, 30, false);
    c.Step(10);
    EXPECT_GT(Vector3::Distance(crate->position(), at), 0.05f);
}

TEST(Pool, RoundRobinTakesTheOldestLiveObjectAndRefusesUnknownKeys) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    const size_t size = c.With(0, [] {
        for (const auto& pool : gx_ObjectPooling::Instance()->PoolObjectList)
            if (pool.Name == "bullet") return pool.PoolList.size();
        return size_t{0};
    });
    // With a single object every shot would reuse it, and the check that fired[1] differs from
    // fired[0] could not hold.
    ASSERT_GT(size, 1u);
    // Into the sky: every bullet stays alive.
    std::vector<gx_Bullet*> fired;
    // Fires one shot more than the pool holds. With three objects A, B and C, shots 0 to 2 take
    // them in turn and shot 3 gets A again. No step is made between shots, so none of them runs
    // out meanwhile.
    for (size_t k = 0; k <= size; ++k)
        fired.push_back(Fire(c, 0, Vector3(0, 10, 0), Vector3(0, 100, 1), 30, false, 10));
    EXPECT_EQ(fired.back(), fired.front()) << "the oldest live bullet is taken over";
    EXPECT_NE(fired[1], fired[0]);
    EXPECT_EQ(
        c.With(0, [] { return gx_ObjectPooling::Instance()->Instantiate("nope", Vector3(), Quaternion()); }),
        nullptr);
    EXPECT_EQ(c.LogCount(0, "Object nope has not been register for pooling."), 1u);
}

TEST(Pool, ABulletTakenAgainFliesItsWholeLife) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    // A pool of one forces the second shot onto the object the first one used.
    c.With(0, [] { gx_ObjectPooling::Instance()->RegisterObject("one", TemplateRef{"Bullet"}, 1); });
    auto fire = [&] {
        return c.With(0, [] {
            GameObject* go = gx_ObjectPooling::Instance()->Instantiate("one", Vector3(0, 20, 0),
                                                                       Quaternion::LookRotation(Vector3::up));
            auto* bullet = go->GetComponent<gx_Bullet>();
            BulletData data;
            // Slow and pointing up from 20 m, so the bullet meets nothing and only its lifetime
            // can end it.
            data.Speed = 1;
            bullet->SetUp(data);
            return bullet;
        });
    };
    gx_Bullet* first = fire();
    c.StepSeconds(4);
    gx_Bullet* second = fire();
    ASSERT_EQ(first, second);
    // Now 6 s after the first shot but 2 s into the second. An ending still pending from the first
    // shot that came due in this window would have switched the bullet off.
    c.StepSeconds(2);
    EXPECT_TRUE(second->gameObject().activeSelf()) << "the first shot's end does not cut the second short";
    c.StepSeconds(3.5f);
    EXPECT_FALSE(second->gameObject().activeSelf());
}

TEST(Projectile, AContactProjectileIgnoresOtherProjectiles) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll({}));
    c.With(0, [] {
        GameObject* other = Runtime::Get().CreateGameObject("OtherGrenade");
        // The tag marks this box as another projectile. Its top is at 1.1 m, in the path of the
        // grenade dropped from 2 m.
        other->SetTag("Projectile");
        other->transform().SetPosition(Vector3(-18, 1.0f, 18));
        other->AddComponent<BoxCollider>()->size = Vector3(1, 0.2f, 1);
    });
    gx_Projectile* fire = c.With(0, [] {
        GameObject* go =
            Instantiate("FireGrenade", Vector3(-18, 2, 18), Quaternion::LookRotation(Vector3::down));
        auto* p = go->GetComponent<gx_Projectile>();
        BulletData data;
        data.Speed = 2;
        data.WeaponID = 13;
        p->SetUp(data);
        return p;
    });
    // The projectile is destroyed when it goes off, so a Ref is held, which turns empty then; the
    // raw pointer would dangle.
    Ref<gx_Projectile> ref(fire);
    c.StepSeconds(0.6f);
    ASSERT_TRUE(ref) << "it bounced off the other projectile";
    EXPECT_EQ(c.With(0, [] { return GameObject::Find("BurningArea(Clone)"); }), nullptr);
    // Pushed off the other projectile, it lands on the dock and goes off there.
    c.With(0, [&] { ref->GetComponent<Rigidbody>()->SetVelocity(Vector3(3, 1, 0)); });
    ASSERT_TRUE(c.StepUntil([&] { return !ref; }, 200));
    EXPECT_NE(c.With(0, [] { return GameObject::Find("BurningArea(Clone)"); }), nullptr);
}

}  // namespace
}  // namespace kora::test
