/*
 * Checks the geometry of a canvas bound to a camera without drawing: where its plane lies in the
 * world, how large a canvas pixel is there, and which screen area its children fill. The fixture
 * binds the canvas to a camera, and the tests then vary the camera or the canvas and read
 * PlanePoint, planeScale and worldRect. The last test gets the same binding from JSON content,
 * where the camera is named by its path.
 */
#include <cmath>

#include "platform/engine/object_builder.h"
#include "platform/media/camera.h"
#include "platform/media/screen.h"
#include "ui_fixture.h"

namespace kora::test {
namespace {

// Compares each axis by itself with a small tolerance, since rotations and tangents do not come
// out exact in float.
void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class CanvasCameraTest : public UiTest {
  protected:
    CanvasCameraTest() {
        // Both sizes are set to the same values, so that the camera's pixels and the UI layout
        // describe one 1280 by 720 screen.
        Screen::SetResolution(1280, 720);
        UiScreen::Current().SetSize(1280, 720);
        GameObject* go = rt.CreateGameObject("Camera");
        camera = go->AddComponent<Camera>();
        canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera;
    }
    Camera* camera = nullptr;
};

TEST_F(CanvasCameraTest, ThePlaneSitsAtItsDistanceAndFillsTheView) {
    // Half the vertical field of view. The cases leave the camera's default in place and expect it
    // to be 60 degrees, so the view at distance d is 2 * d * tan30 high.
    const float tan30 = std::tan(30.0f * Mathf::Deg2Rad);
    struct Case {
        const char* what;
        Vector3 position;
        Vector3 euler;
        bool orthographic;
        float distance;
        Vector2 point;  // canvas pixels
        Vector3 world;
        float heightOfView;  // world height the 720 pixels span
    };
    // At distance 2 half the view is 2 * tan30 = 1.155 high and, times 16 / 9, 2.053 wide, which
    // is where the top-right pixel lands. Turned 90 degrees about y the camera looks along +x, so
    // 5 units ahead of (1, 2, 3) is (6, 2, 3). The orthographic view is 10 high at each distance,
    // so its bottom-left corner is at (-8.89, -5).
    const Case cases[] = {
        {"centre, near plane of a HUD",
         {0, 0, 0},
         {0, 0, 0},
         false,
         0.1f,
         {640, 360},
         {0, 0, 0.1f},
         0.2f * tan30},
        {"top-right corner",
         {0, 0, 0},
         {0, 0, 0},
         false,
         2,
         {1280, 720},
         {2 * tan30 * 16 / 9, 2 * tan30, 2},
         4 * tan30},
        {"camera moved and turned right", {1, 2, 3}, {0, 90, 0}, false, 5, {640, 360}, {6, 2, 3}, 10 * tan30},
        {"orthographic: the box, whatever the distance",
         {0, 0, 0},
         {0, 0, 0},
         true,
         7,
         {0, 0},
         {-5.0f * 16 / 9, -5, 7},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->transform().SetPosition(c.position);
        camera->transform().SetRotation(Quaternion::Euler(c.euler));
        camera->orthographic = c.orthographic;
        canvas->planeDistance = c.distance;
        ExpectNear(canvas->PlanePoint(c.point), c.world);
        // planeScale is the world size of one canvas pixel, so times 720 it gives the height of
        // the view at the plane.
        EXPECT_NEAR(canvas->planeScale() * 720, c.heightOfView, 1e-4f);
    }
}

TEST_F(CanvasCameraTest, ABoundCanvasCoversItsCameraAndFallsBackToTheScreen) {
    camera->rect = Rect(0.5f, 0, 0.5f, 1);  // the right half
    GameObject* panel = rt.CreateGameObject("Panel");
    panel->transform().SetParent(&canvasObject->transform(), false);
    auto* rect = panel->AddComponent<RectTransform>();
    // Anchors stretched from corner to corner with no extra size make the panel exactly as large
    // as its canvas, so its rectangle shows the area the canvas covers: 0.5 * 1280 = 640 on the
    // right half.
    rect->anchorMin = Vector2(0, 0);
    rect->anchorMax = Vector2(1, 1);
    rect->sizeDelta = Vector2(0, 0);
    EXPECT_EQ(rect->worldRect(), Rect(640, 0, 640, 720));

    camera->SetEnabled(false);
    EXPECT_EQ(canvas->boundCamera(), nullptr);
    EXPECT_EQ(rect->worldRect(), Rect(0, 0, 1280, 720));
    EXPECT_EQ(canvas->planeScale(), 1.0f);
    // The camera is usable again, so the full screen below comes from the overlay mode alone.
    camera->SetEnabled(true);
    canvas->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
    EXPECT_EQ(rect->worldRect(), Rect(0, 0, 1280, 720));
    Destroy(camera->gameObject().GetComponent<Camera>());
    canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    // The canvas still has its worldCamera setting, and after this tick it must treat the
    // destroyed camera as no camera and cover the screen.
    rt.Tick(0.02f);
    EXPECT_EQ(rect->worldRect(), Rect(0, 0, 1280, 720));
}

TEST_F(UiTest, ContentBindsACanvasToACameraByPath) {
    ObjectBuilder builder(rt, "templates/Hud.json");
    GameObject* hud = builder.Build(nlohmann::json::parse(R"({"name": "Hud", "children": [
        {"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 90}]},
        {"name": "Panel", "components": [{"type": "RectTransform"},
          {"type": "Canvas", "renderMode": 1, "worldCamera": "Eye", "planeDistance": 0.1},
          {"type": "RenderTargetImage", "renderTarget": "MiniMapView", "uvRect": [0, 0, 0.5, 1]}]}]})"),
                                    nullptr, nullptr);
    ASSERT_NE(hud, nullptr) << builder.error();
    // "Eye" is only a path until this call turns it into a camera, which needs the whole tree to
    // be built first. Activation comes last, when the references are in place.
    ASSERT_TRUE(builder.ResolveReferences(hud)) << builder.error();
    builder.Activate();
    GameObject& panel = hud->transform().Find("Panel")->gameObject();
    const Canvas* bound = panel.GetComponent<Canvas>();
    ASSERT_NE(bound->boundCamera(), nullptr);
    EXPECT_EQ(&bound->boundCamera()->gameObject(), &hud->transform().Find("Eye")->gameObject());
    // Multiplying by the camera's own pixel height makes the expected 0.2 independent of the
    // screen size.
    EXPECT_NEAR(bound->planeScale() * bound->boundCamera()->pixelRect().height, 0.2f,
                1e-4f);  // 2·0.1·tan 45°
    const auto* view = panel.GetComponent<RenderTargetImage>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->renderTarget, "MiniMapView");
    EXPECT_EQ(view->uvRect, Rect(0, 0, 0.5f, 1));
}

}  // namespace
}  // namespace kora::test
