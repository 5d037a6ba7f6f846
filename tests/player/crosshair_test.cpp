// The crosshair's sizes, shapes and hit marker, and the damage arrow's direction, on objects built in code.
#include "player/crosshair.h"
#include "platform/engine/time.h"
#include "platform/ui/image.h"
#include "player/damage_indicator.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

// Builds a crosshair of four shapes and a hit marker from code. The root rectangle and the marker
// are siblings, so each test reads the size of one without the other affecting it.
class CrosshairTest : public PlayerTest {
  protected:
    CrosshairTest() {
        GameObject* hud = rt.CreateGameObject("Cross");
        // Inactive until the references below are set, so the crosshair starts up with all of them
        // in place.
        hud->SetActive(false);
        GameObject* root = Child(hud, "Root");
        rootRect = root->AddComponent<RectTransform>();
        // Deliberately not the shapes' normal 50: the crouch check expects 60 - 8, which shows
        // that the resting size comes from this rectangle.
        rootRect->sizeDelta = Vector2(60, 60);
        root->AddComponent<CanvasGroup>();
        GameObject* marker = Child(hud, "HitMarker");
        markerRect = marker->AddComponent<RectTransform>();
        markerRect->sizeDelta = Vector2(10, 10);
        marker->AddComponent<CanvasGroup>();
        marker->AddComponent<Image>();
        cross = hud->AddComponent<gx_UCrosshair>();
        cross->RootContent = Ref<RectTransform>(rootRect);
        cross->HitMarkerRoot = Ref<RectTransform>(markerRect);
        cross->HitMarkerColor = Color(1, 0, 0, 1);
        for (int i = 0; i < 4; ++i) {
            auto* shape = Child(root, "Shape" + std::to_string(i))->AddComponent<gx_UCrosshairInfo>();
            shape->isStatic = i == 1;  // the knife
            cross->Crosshairs.emplace_back(shape);
        }
        hud->SetActive(true);
        Frames();
    }
    GameObject* Child(GameObject* parent, const std::string& name) {
        GameObject* go = rt.CreateGameObject(name);
        go->transform().SetParent(&parent->transform(), false);
        return go;
    }
    Vector2 Size() const { return rootRect->sizeDelta; }

    gx_UCrosshair* cross = nullptr;
    RectTransform* rootRect = nullptr;
    RectTransform* markerRect = nullptr;
};

TEST_F(CrosshairTest, ShotsWidenAtTheRateAndCrouchAimAndStaticShapesSetTheSize) {
    cross->Change(0);
    EXPECT_EQ(Size(), Vector2(50, 50)) << "the shape's normal size";
    // Shots at 0, 0.04 and 0.12 s: the second falls within the 0.1 s rate.
    const int framesBefore[] = {0, 2, 4};
    // The count is cumulative. At 0.02 s a frame the second shot comes after 2 frames (0.04 s) and
    // adds nothing; 4 more frames make 0.12 s, so the third one counts.
    const int widenings[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        Frames(framesBefore[i]);
        cross->OnFire();
        EXPECT_EQ(cross->Widenings, widenings[i]) << "shot " << i;
    }
    // Read before another frame can ease the size back. The two widenings do not add up: the
    // second one gives exactly 75.
    EXPECT_EQ(Size(), Vector2(75, 75));

    cross->OnCrouch(true);
    Frames(200);
    EXPECT_NEAR(Size().x, 60 - 8, 0.01f) << "the start size less the crouch reduction";
    // Crouch is still on, so its reduction of 8 also comes off the aim size: 35 - 8 = 27.
    cross->OnAim(true);
    Frames(200);
    EXPECT_NEAR(Size().y, 35 - 8, 0.01f);
    EXPECT_NEAR(rootRect->GetComponent<CanvasGroup>()->alpha, 0, 0.01f) << "aiming hides the crosshair";

    cross->OnAim(false);
    cross->OnCrouch(false);
    cross->Change(1);  // static: ignores aim, crouch and shots
    cross->OnAim(true);
    cross->OnFire();
    // Time enough to drift towards another size if the static shape eased like the others; it must
    // stay at 50.
    Frames(50);
    EXPECT_EQ(Size(), Vector2(50, 50));
    EXPECT_FALSE(cross->isAim);
    EXPECT_TRUE(cross->Crosshairs[1].get()->gameObject().activeSelf());
    EXPECT_FALSE(cross->Crosshairs[0].get()->gameObject().activeSelf());

    // Valid ids are 0 to 3, so these lie just outside either end. Each logs one warning and leaves
    // shape 1 selected.
    for (int bad : {-1, 4})
        cross->Change(bad);
    EXPECT_EQ(cross->currentCross, 1);
    EXPECT_EQ(Logged(LogLevel::Warning, "the id is more bigger that cross hair list length!"), 2u);
}

TEST_F(CrosshairTest, TheHitMarkerFlashesAndFadesOnUnscaledTime) {
    EXPECT_EQ(markerRect->GetComponent<Image>()->color, Color(1, 0, 0, 1));
    CanvasGroup& alpha = *markerRect->GetComponent<CanvasGroup>();
    EXPECT_EQ(alpha.alpha, 0);
    Time::SetTimeScale(0);  // paused: the marker still plays out
    cross->OnHit();
    EXPECT_EQ(alpha.alpha, 1);
    Frames(10);
    EXPECT_GT(markerRect->sizeDelta.x, 10);
    Frames(60);
    EXPECT_NEAR(alpha.alpha, 0, 0.01f);
    EXPECT_NEAR(markerRect->sizeDelta.x, 25, 0.5f);
    // Checks above must stay non-fatal: an ASSERT that failed would return early and leave the
    // time scale at 0.
    Time::SetTimeScale(1);
}

TEST_F(PlayerTest, TheDamageArrowPointsAtTheAttackerWithTheSignedAngle) {
    GameObject* arrow = rt.CreateGameObject("Arrow");
    GameObject* pivot = rt.CreateGameObject("Pivot");
    arrow->transform().SetParent(&pivot->transform(), false);
    auto* group = arrow->AddComponent<CanvasGroup>();
    GameObject* body = rt.CreateGameObject("Body");  // faces +z
    auto* indicator = body->AddComponent<gx_DamageIndicator>();
    indicator->IndicatorImage = Ref<CanvasGroup>(group);
    Frames();
    struct Case {
        // Positions of the attacker, seen from a body at the origin. Right is positive, left
        // negative, and height does not count: (0, 3, 10) is still straight ahead.
        Vector3 from;
        float degrees;
    } cases[] = {{{10, 0, 0}, 90}, {{-10, 0, 0}, -90}, {{0, 3, 10}, 0}, {{10, 0, 10}, 45}};
    for (const Case& c : cases) {
        indicator->AttackFrom(c.from);
        Frames();
        EXPECT_NEAR(indicator->rotationOffset, c.degrees, 0.1f) << c.from.x << "," << c.from.z;
    }
    // Kept out of the table because directly behind may come out as 180 or -180, hence the
    // absolute value.
    indicator->AttackFrom({0, 0, -10});
    Frames();
    EXPECT_NEAR(std::abs(indicator->rotationOffset), 180, 0.1f) << "from behind";
    // A hit sets the alpha to 3 and it drops by one per second, so one frame later it is 3 - kDt.
    EXPECT_NEAR(group->alpha, 3 - kDt, 0.01f);

    const Vector3 before = indicator->attackDirection;
    indicator->AttackFrom(Vector3::zero);
    EXPECT_EQ(indicator->attackDirection, before) << "a zero vector changes nothing";
    // 200 frames are 4 s, longer than the 3 s the arrow takes to fade.
    Frames(200);
    EXPECT_LE(indicator->alpha, 0);
}

}  // namespace
}  // namespace kora::test
