// Camera lookup and projection through objects, screen size, and the input service's frame.

#include "media_fixture.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/input_system.h"
#include "platform/media/screen.h"

namespace kora::test {
namespace {

class CameraTest : public MediaTest {
  protected:
    Camera* AddCamera(const char* name, const char* tag, float depth) {
        GameObject* go = rt.CreateGameObject(name);
        go->SetTag(tag);
        Camera* c = go->AddComponent<Camera>();
        c->depth = depth;
        return c;
    }
};

TEST_F(CameraTest, MainIsTheDeepestEnabledMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // The depths and tags are chosen so that the two lookups disagree. Weapon is deepest at 5 but
    // lacks the tag, so main picks Player at 2 while current, which ignores tags, picks Weapon.
    Camera* overview = AddCamera("Overview", "MainCamera", 0);
    Camera* player = AddCamera("Player", "MainCamera", 2);
    Camera* weapon = AddCamera("Weapon", "Untagged", 5);
    EXPECT_EQ(Camera::main(), player);
    EXPECT_EQ(Camera::current(), weapon);
    EXPECT_EQ(Camera::allCamerasCount(), 3);
    player->SetEnabled(false);
    EXPECT_EQ(Camera::main(), overview);
    player->SetEnabled(true);
    // Deactivating the object must hide its camera just as disabling the component does.
    player->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), overview);
    player->gameObject().SetActive(true);
    rt.DestroyImmediate(&player->gameObject());
    EXPECT_EQ(Camera::main(), overview);
    weapon->targetTexture = "ScopeTexture";  // draws into a texture, not the screen
    EXPECT_EQ(Camera::current(), overview);
}

TEST_F(CameraTest, ProjectionFollowsTheTransformScreenAndTarget) {
    Camera* cam = AddCamera("Cam", "MainCamera", 0);
    cam->transform().SetPosition({0, 0, -10});
    // On a 1280 by 720 screen a point straight ahead lands at the centre, 640, 360. The z value is
    // the distance from the camera, 10.
    EXPECT_EQ(cam->WorldToScreenPoint({0, 0, 0}), Vector3(640, 360, 10));
    EXPECT_EQ(cam->pixelWidth(), 1280);
    Screen::SetResolution(800, 600);
    EXPECT_EQ(cam->WorldToScreenPoint({0, 0, 0}), Vector3(400, 300, 10));
    // A zero width is refused as a whole: the earlier width of 800 stays and a message is logged.
    Screen::SetResolution(0, 600);  // refused
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_TRUE(rt.log().Contains("is not a screen size"));
    // With a target texture the projection uses the texture size instead of the screen, so the
    // centre moves to 128, 128.
    cam->targetTexture = "Scope";
    cam->targetWidth = 256;
    cam->targetHeight = 256;
    EXPECT_EQ(cam->WorldToScreenPoint({0, 0, 0}), Vector3(128, 128, 10));
    Ray ray = cam->ScreenPointToRay({128, 128, 0});
    EXPECT_EQ(ray.direction, Vector3::forward);
    cam->transform().SetEulerAngles({0, 180, 0});
    EXPECT_LT(cam->WorldToViewportPoint({0, 0, 0}).z, 0.0f);  // now behind
}

// Injected events wait until the next Tick begins a frame. The down edge lasts for that frame
// alone, while the held state and the touch carry on.
TEST_F(MediaTest, InjectedInputIsSeenByTheNextFrameOnly) {
    Input::state().KeyDown(KeyCode::Space);
    Input::state().TouchBegin(4, {10, 20});
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));  // not before the frame starts
    rt.Tick(0.02f);
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::anyKey());
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].fingerId, 4);
    rt.Tick(0.02f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Cursor::SetLockState(CursorLockMode::Locked);
    Cursor::SetVisible(false);
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::visible());
}

TEST(InputIsolationTest, EachRuntimeHasItsOwnInput) {
    Runtime a(MediaOptions("a")), b(MediaOptions("b"));
    {
        // The static Input calls act on the runtime whose scope is active, so this key press goes
        // to a alone.
        Runtime::Scope s(a);
        Input::state().KeyDown(KeyCode::W);
    }
    a.Tick(0.02f);
    b.Tick(0.02f);
    // The scope has ended, so each runtime's state is read through its own service.
    EXPECT_TRUE(a.Service<InputSystem>().state().GetKey(KeyCode::W));
    EXPECT_FALSE(b.Service<InputSystem>().state().GetKey(KeyCode::W));
}

}  // namespace
}  // namespace kora::test
