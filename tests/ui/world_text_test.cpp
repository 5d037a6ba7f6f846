// Where a camera shows a text placed in the world: at its projection, smaller with distance, nowhere when
// behind the camera, past its distance limit or too small to read.

#include "platform/ui/world_text.h"
#include "platform/media/camera.h"
#include "ui_fixture.h"

namespace kora::test {
namespace {

TEST_F(UiTest, AWorldTextSitsAtItsProjectionAndShrinksWithDistance) {
    GameObject* eye = rt.CreateGameObject("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 60;
    GameObject* go = rt.CreateGameObject("Timer");
    auto* label = go->AddComponent<WorldText>();
    label->text = "00:07";
    label->characterSize = 0.5f;
    struct Case {
        Vector3 at;
        float maxDistance;
        bool shown;
        int fontSize;  // 720 px high, 60 degrees: 0.5 units at distance z is 311.8 / z px
    };
    const Case cases[] = {
        {{0, 0, 10}, 0, true, 31}, {{0, 0, 20}, 0, true, 16},  {{0, 0, 1}, 0, true, WorldText::kMaxFontSize},
        {{0, 0, -5}, 0, false, 0}, {{0, 0, 20}, 15, false, 0}, {{0, 0, 60}, 0, false, 0},  // under 6 px
    };
    for (const Case& k : cases) {
        go->transform().SetPosition(k.at);
        label->maxDistance = k.maxDistance;
        WorldText::Placement p;
        ASSERT_EQ(label->PlaceOn(*camera, p), k.shown) << k.at.z << " " << k.maxDistance;
        if (!k.shown) continue;
        EXPECT_EQ(p.fontSize, k.fontSize) << k.at.z;
        EXPECT_NEAR(p.screen.x, 640, 0.5f);
        EXPECT_NEAR(p.screen.y, 360, 0.5f);
    }
    // Off the axis it follows the projection.
    go->transform().SetPosition(Vector3(2, 1, 10));
    WorldText::Placement p;
    ASSERT_TRUE(label->PlaceOn(*camera, p));
    const Vector3 s = camera->WorldToScreenPoint(Vector3(2, 1, 10));
    EXPECT_EQ(p.screen, Vector2(s.x, s.y));
    EXPECT_GT(p.screen.x, 640);
    EXPECT_GT(p.screen.y, 360);
}

}  // namespace
}  // namespace kora::test
