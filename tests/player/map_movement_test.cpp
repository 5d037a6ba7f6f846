// The ladders and jump pads of the catalogue maps, used by a soldier in a match with the stick.
#include <gtest/gtest.h>

#include "player/first_person_controller.h"
#include "player/joystick.h"
#include "player_cluster.h"
#include "support/touch_driver.h"

namespace kora::test {
namespace {

class MapMovement : public ::testing::TestWithParam<const char*> {};

// Plays the soldier of client 0 through the touch stick. The stick's rectangle is looked up on the
// first Toward and kept; Push uses it as it stands, so a Toward has to come before the first Push.
struct Walker {
    PlayerCluster& c;
    TouchDriver touch{c.runtime(0)};
    RectTransform* back = nullptr;
    bool held = false;

    GameObject& body() { return *c.gm(0).OurPlayer; }
    gx_FirstPersonController& motor() {
        return *c.With(0, [&] { return body().GetComponent<gx_FirstPersonController>(); });
    }
    Vector3 pos() {
        return c.With(0, [&] { return body().transform().position(); });
    }
    // Half a second passes after the teleport, so the body has come to rest before the next input.
    void Place(Vector3 at) {
        c.With(0, [&] { body().transform().SetPosition(at); });
        c.StepSeconds(0.5f);
    }
    // The stick pushed toward a world point, as a player turns the stick toward where they want to go.
    void Toward(Vector3 target, float reach = 0.7f) {
        c.With(0, [&] {
            if (back == nullptr) back = FindObjectOfType<gx_Joystick>()->GetComponent<RectTransform>();
            if (!held) touch.GrabStick(0, *back);
            held = true;
            const Transform& t = body().transform();
            // Height is dropped and the rest is split along the body's right and forward, because
            // the stick steers relative to the body. The way is worked out again on each call, so
            // a body that passes the target is steered back to it.
            Vector3 d = target - t.position();
            d.y = 0;
            d = d.normalized() * reach;
            touch.Steer(0, *back, Vector2(Vector3::Dot(d, t.right()), Vector3::Dot(d, t.forward())));
        });
        c.Step();
    }
    void Push(Vector2 input) {
        c.With(0, [&] { touch.Steer(0, *back, input); });
        c.Step();
    }
    // Clearing held makes the next Toward put the finger down again.
    void Let() {
        c.With(0, [&] { touch.Up(0); });
        held = false;
        c.Step();
    }
};

struct Fixtures {
    const char* map;
    Vector3 ladderFront, ladderFoot;
    float roof;
    Vector3 padFront, padBeyond;
    float padTop;
};

const Fixtures kMaps[] = {
    {"Harbor", {5.5f, 0, -9}, {7.4f, 0, -9}, 5.0f, {6, 0, -1.5f}, {6, 0, 4}, 2.6f},
    {"Foundry", {12.5f, 0, 6}, {14.3f, 0, 6}, 2.6f, {20, 0, -7.5f}, {20, 0, -3}, 3.0f},
};

TEST_P(MapMovement, LadderLeadsOntoTheRoofAndTheJumpPadOntoTheTop) {
    const Fixtures* f = nullptr;
    for (const Fixtures& m : kMaps)
        if (std::string(m.map) == GetParam()) f = &m;
    ASSERT_NE(f, nullptr);
    PlayerCluster c({1, 2});
    c.map = f->map;
    ASSERT_TRUE(c.Play());
    Walker w{c};

    w.Place(f->padFront);
    float top = 0;
    // The peak is kept while flying, since the body is back down by the time of the checks. On
    // Harbor it has to pass 2.6 and then rest within 0.15 of it.
    for (int i = 0; i < 150; ++i) {
        w.Toward(f->padBeyond);
        top = std::max(top, w.pos().y);
    }
    w.Let();
    c.StepSeconds(1.0f);
    EXPECT_GT(top, f->padTop);
    EXPECT_NEAR(w.pos().y, f->padTop, 0.15f) << "landed on top";
    EXPECT_EQ(c.Health(1, 0)->health, 100) << "a launch's landing never hurts";

    w.Place(f->ladderFront);
    for (int i = 0; i < 150 && !w.motor().isClimbing; ++i)
        w.Toward(f->ladderFoot);
    ASSERT_TRUE(w.motor().isClimbing) << "walked into the ladder's bottom volume";
    // On the ladder plain forward input is what lifts the body, so no world point is aimed at. The
    // count only bounds the wait.
    for (int i = 0; i < 600 && w.motor().isClimbing; ++i)
        w.Push({0, 1});
    w.Let();
    c.StepSeconds(1.0f);
    EXPECT_FALSE(w.motor().isClimbing);
    EXPECT_NEAR(w.pos().y, f->roof, 0.15f) << "stands on top";
}

INSTANTIATE_TEST_SUITE_P(Maps, MapMovement, ::testing::Values("Harbor", "Foundry"));

}  // namespace
}  // namespace kora::test
