// The compass strip on Harbor: heading, tick labels and marks; the player's reference child; team-mates'
// marks on the map and the strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hud/compass.h"
#include "hud/compass_magnet.h"
#include "hud/compass_mark.h"
#include "hud/compass_mark_event.h"
#include "hud/mini_map.h"
#include "hud/mini_map_utils.h"
#include "match_cluster.h"
#include "platform/engine/engine.h"
#include "platform/engine/find.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace kora::test {
namespace {

// Runs one client in a started room and checks the compass strip by where it puts its labels and
// marks. The fixture swaps the strip's view for a bare object that the tests turn by hand, so a
// heading is an exact number. A placement check turns that object, steps a frame and reads
// anchored positions divided by Space, which gives signed degrees from the middle. The last test
// does without the fixture and starts three clients, to compare what they show of each other.
struct Compass : ::testing::Test {
    MatchCluster c{1};
    Transform* probe = nullptr;

    void SetUp() override {
        ASSERT_TRUE(c.StartAll(RoomSetup{}));
        c.JoinTeam(0, 1);
        c.StepSeconds(0.5f);
        ASSERT_NE(strip(), nullptr);
        // A view this test turns, far from the map's objects.
        c.With(0, [&] {
            probe = &Runtime::Get().CreateGameObject("Probe")->transform();
            probe->SetPosition(Vector3(500, 0, 500));
            // Takes the place of the view announced at the player's spawn, so it has to come after
            // the join and the wait; set earlier, it would be overwritten.
            strip()->CameraView = probe;
        });
    }
    gx_Compass* strip() {
        return c.With(0, [] { return FindObjectOfType<gx_Compass>(); });
    }
    // Labels are placed as frames run, so a position read before the step would still belong to
    // the previous heading.
    void Face(float yaw) {
        c.With(0, [&] { probe->SetEulerAngles(Vector3(0, yaw, 0)); });
        c.Step(1);
    }
    // Space is the strip's length per degree, so the result does not depend on the strip's scale:
    // 45 means 45 degrees to the right, -90 a quarter turn to the left.
    float Along(const RectTransform& r) { return r.anchoredPosition.x / strip()->Space; }
};

TEST_F(Compass, EightLabelsSit45DegreesApartAndFollowTheHeading) {
    gx_Compass& s = *strip();
    ASSERT_EQ(s.UIDregres.size(), 8u);
    // Content order N, NE, E, SE, S, then NW, W, SW: the bearings the placement rule gives them.
    const float bearings[8] = {0, 45, 90, 135, 180, 315, 270, 225};
    const char* names[8] = {"N", "NE", "E", "SE", "S", "NW", "W", "SW"};
    // 350 tests the wrap through north: N must sit at +10, not at -350.
    for (const float heading : {0.0f, 350.0f, 100.0f, 190.0f}) {
        SCOPED_TRACE(heading);
        Face(heading);
        std::vector<float> offsets;
        for (size_t i = 0; i < 8; ++i) {
            const RectTransform& label = *s.UIDregres[i];
            EXPECT_EQ(label.GetComponent<Text>()->text, names[i]);
            EXPECT_NEAR(Along(label), Mathf::DeltaAngle(heading, bearings[i]), 0.01f) << names[i];
            offsets.push_back(Along(label));
        }
        // Sorting drops the content order. At heading 100 the offsets become -145, -100, -55, -10,
        // 35, 80, 125 and 170, each 45 above the one before.
        std::sort(offsets.begin(), offsets.end());
        for (size_t i = 1; i < offsets.size(); ++i)
            EXPECT_NEAR(offsets[i] - offsets[i - 1], 45, 0.01f);
    }
    Face(350);
    EXPECT_EQ(s.DegreeText->text, "350");
    EXPECT_NEAR(Along(*s.UIDregres[0]), 10, 0.01f);
    // Far labels fade out; the one straight ahead is opaque.
    EXPECT_NEAR(s.Alphas[0]->alpha, 1 - 10.0f / 90, 0.01f);
    // From heading 350, S lies at -170, far beyond the 90 degrees at which the fade reaches zero.
    EXPECT_EQ(s.Alphas[4]->alpha, 0.0f);
}

TEST_F(Compass, MarksSitAtTheSignedHorizontalAngleOfTheirTarget) {
    Face(0);
    const float angles[] = {0, 45, 90, 135, 180, -90};
    c.With(0, [&] {
        for (const float a : angles) {
            GameObject* go = Runtime::Get().CreateGameObject("Mark" + std::to_string(static_cast<int>(a)));
            // Angle 0 points along +z and 90 along +x, hence sine for x and cosine for z.
            const float r = a * Mathf::Deg2Rad;
            // Height does not count: only the horizontal angle.
            go->transform().SetPosition(probe->position() + Vector3(std::sin(r) * 20, 7, std::cos(r) * 20));
            go->AddComponent<gx_CompassMark>()->Icon = "compass_mate";
        }
    });
    c.Step(2);
    gx_Compass& s = *strip();
    ASSERT_EQ(s.Marks.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(angles[i]);
        ASSERT_NE(s.Marks[i].MarkUI.get(), nullptr);
        EXPECT_NEAR(Along(*s.Marks[i].MarkUI), angles[i], 0.05f);
    }
    // A registered target is not taken twice; a destroyed target's mark goes.
    c.With(0, [&] {
        CompassMark again;
        again.Target = s.Marks[0].Target;
        CompassMarkEvent::SetCompassMark(again);
        Destroy(&s.Marks[1].Target->gameObject());
    });
    c.Step(2);
    // Six marks less the destroyed one make five; a second entry for the repeated target would
    // make six.
    EXPECT_EQ(s.Marks.size(), 5u);
    // Turning 90° right brings the right-hand mark to the middle.
    Face(90);
    // With the 45 degree mark gone, the 90 degree one has moved up to index 1.
    EXPECT_NEAR(Along(*s.Marks[1].MarkUI), 0, 0.05f);
}

TEST_F(Compass, TheLocalPlayerAnnouncesALevelCompassChild) {
    c.With(0, [&] {
        Transform& player = gx_GameManager::Instance()->OurPlayer->transform();
        Transform* child = player.Find("Compass");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->localPosition(), Vector3());
        // The announcement happened at spawn; the test's probe replaced it, so announce again.
        CompassMarkEvent::SetCompassCamera(child);
        EXPECT_EQ(strip()->CameraView.get(), child);
        // The pitch of 30 must not reach the child while the yaw of 120 must, or looking up or
        // down would tilt the strip's reference.
        player.SetEulerAngles(Vector3(30, 120, 0));
    });
    c.Step(1);
    c.With(0, [&] {
        Transform* child = gx_GameManager::Instance()->OurPlayer->transform().Find("Compass");
        EXPECT_NEAR(child->eulerAngles().x, 0, 0.01f);
        // DeltaAngle lets 359.99 and 0 count as neighbours.
        EXPECT_NEAR(Mathf::DeltaAngle(child->eulerAngles().y,
                                      gx_GameManager::Instance()->OurPlayer->transform().eulerAngles().y),
                    0, 0.01f);
    });
}

TEST(TeamMarks, OnlyTeamMatesShowOnTheMapAndTheStrip) {
    MatchCluster c{3};
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 1);
    c.JoinTeam(2, 2);
    c.StepSeconds(2.0f);
    // Takes the object's name on the player's own client and looks that name up on the viewing
    // client. It also returns false when the object or its Marks child is not found.
    const auto marksOf = [&](int client, int player) {
        GameObject* own = c.gm(player).OurPlayer.get();
        const std::string name = own != nullptr ? own->name() : "";
        return c.With(client, [&] {
            GameObject* seen = GameObject::Find(name);
            Transform* marks = seen != nullptr ? seen->transform().Find("Marks") : nullptr;
            return marks != nullptr && marks->gameObject().activeSelf();
        });
    };
    struct Case {
        int client, player;
        bool shown;
    };
    // The last case is a player looking at itself: its own object shows no mark on its own screen.
    const Case cases[] = {{0, 1, true}, {1, 0, true}, {0, 2, false}, {2, 0, false}, {0, 0, false}};
    for (const Case& k : cases)
        EXPECT_EQ(marksOf(k.client, k.player), k.shown) << k.client << " sees " << k.player;
    c.With(0, [&] {
        // Client 1 is the only team-mate of client 0, so one entry each; client 2 is alone in its
        // team and gets none.
        EXPECT_EQ(FindObjectOfType<gx_Compass>()->Marks.size(), 1u);
        EXPECT_EQ(gx_MiniMapUtils::GetMiniMap(0)->ItemsList.size(), 1u);
    });
    c.With(2, [&] {
        EXPECT_EQ(FindObjectOfType<gx_Compass>()->Marks.size(), 0u);
        EXPECT_EQ(gx_MiniMapUtils::GetMiniMap(0)->ItemsList.size(), 0u);
    });
}

}  // namespace
}  // namespace kora::test
