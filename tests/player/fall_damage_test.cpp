// Falls in a match on Harbor: a soldier walks off ledges with the stick, and the landing's damage reaches
// every client through the damage manager.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "player/first_person_controller.h"
#include "player/joystick.h"
#include "player_cluster.h"
#include "support/touch_driver.h"

namespace kora::test {
namespace {

TEST(FallDamage, WalkingOffALedgeHurtsByTheHeightFallen) {
    PlayerCluster c({1, 2});
    ASSERT_TRUE(c.Play());
    TouchDriver touch(c.runtime(0));
    struct Case {
        const char* name;
        float height;  // of the ledge's top over the dock
        float damage;
    };
    // 10 / 15 * 100; 3 m is the safe distance; half a metre is over within 0.4 s. The capsule's round
    // bottom (radius 0.4) rolls over the edge while still grounded, so up to 0.4 m of a fall goes unseen.
    const Case cases[] = {{"10 m", 10, 66.67f}, {"3 m", 3, 0}, {"0.5 m", 0.5f, 0}};
    for (const Case& k : cases) {
        GameObject* ledge = nullptr;
        c.With(0, [&] {
            ledge = c.runtime(0).CreateGameObject("Ledge");
            ledge->transform().SetPosition(Vector3(-14, k.height / 2, 4));
            ledge->AddComponent<BoxCollider>()->size = Vector3(4, k.height, 4);
            c.gm(0).OurPlayer->transform().SetPosition(Vector3(-14, k.height + 0.05f, 4));
        });
        c.StepSeconds(1.0f);
        auto* motor = c.With(0, [&] { return c.gm(0).OurPlayer->GetComponent<gx_FirstPersonController>(); });
        ASSERT_NE(motor, nullptr);
        auto grounded = [&] { return c.With(0, [&] { return motor->isGrounded(); }); };
        ASSERT_TRUE(grounded()) << k.name << ": stands on the ledge";
        // Whole again (the regeneration heals the last case's fall), then the lowest health seen counts.
        ASSERT_TRUE(c.StepUntil(
            [&] { return c.Health(0, 0)->health >= 100 && c.Health(1, 0)->health >= 100; }, 4000));
        float lowest[2] = {100, 100};
        auto watch = [&] {
            for (int i = 0; i < 2; ++i)
                lowest[i] = std::min(lowest[i], c.Health(i, 0)->health);
        };
        RectTransform* back =
            c.With(0, [] { return FindObjectOfType<gx_Joystick>()->GetComponent<RectTransform>(); });
        c.With(0, [&] { touch.GrabStick(0, *back); });
        c.Step();
        c.With(0, [&] { touch.Steer(0, *back, Vector2(1, 0)); });
        c.StepUntil([&] { return !grounded(); }, 200);
        c.StepUntil(grounded, 300);
        c.With(0, [&] { touch.Up(0); });
        for (int i = 0; i < 30; ++i) {
            c.Step();
            watch();
        }
        EXPECT_NEAR(c.With(0, [&] { return motor->transform().position().y; }), 0, 0.1f) << k.name;
        const float rolled = k.damage > 0 ? 0.4f / 15 * 100 : 0;
        EXPECT_LE(100 - lowest[1], k.damage + 0.5f) << k.name;
        EXPECT_GE(100 - lowest[1], k.damage - rolled - 0.5f) << k.name;
        EXPECT_EQ(lowest[0], lowest[1]) << k.name << ": the owner agrees";
        c.With(0, [&] { Destroy(ledge); });
        c.StepSeconds(0.2f);
    }
}

}  // namespace
}  // namespace kora::test
