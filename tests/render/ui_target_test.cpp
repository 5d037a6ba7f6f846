// The UI that shows cameras: an image of a camera's named render target, and canvases bound to a camera.
#include "render_fixture.h"

namespace kora::test {
namespace {

class UiCameraDrawTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddCamera("Main", Vector3(0, 0, -5), Color::black)->depth = 0;
        canvas = rt.CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    template <class T>
    T* Add(GameObject* parent, Rect r) {
        GameObject* go = rt.CreateGameObject("Element");
        go->transform().SetParent(&parent->transform(), false);
        auto* rect = go->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = Vector2(0, 0);
        rect->anchoredPosition = Vector2(r.x, r.y);
        rect->sizeDelta = Vector2(r.width, r.height);
        return go->AddComponent<T>();
    }
    GameObject* canvas = nullptr;
};

TEST_F(UiCameraDrawTest, AnImageShowsTheRenderTargetOfItsName) {
    Camera* map = AddCamera("Map", Vector3(0, 50, 0), Color::red);
    map->depth = -1;
    map->targetTexture = "MiniMapView";
    map->targetWidth = map->targetHeight = 64;
    auto* view = Add<RenderTargetImage>(canvas, Rect(40, 40, 100, 80));
    view->renderTarget = "MiniMapView";
    auto* stray = Add<RenderTargetImage>(canvas, Rect(200, 40, 80, 80));
    stray->renderTarget = "NoCameraDrawsThis";
    Frame();
    EXPECT_TRUE(IsRed(At(90, 80)));
    EXPECT_TRUE(IsRed(At(42, 118)));
    EXPECT_TRUE(Near(At(20, 20), Rgb{0, 0, 0}));   // outside the image: the main camera's black
    EXPECT_TRUE(Near(At(240, 80), Rgb{0, 0, 0}));  // a target no camera drew shows nothing
    // The tint multiplies the picture.
    view->color = Color(0, 0, 0, 1);
    Frame();
    EXPECT_TRUE(Near(At(90, 80), Rgb{0, 0, 0}));
}

TEST_F(UiCameraDrawTest, ABoundCanvasCoversItsCameraUnderTheOverlays) {
    Camera* side = AddCamera("Side", Vector3(0, 0, -5), Color::black);
    side->depth = 1;
    side->rect = Rect(0.5f, 0, 0.5f, 1);  // the right half of the window
    auto* bound = canvas->GetComponent<Canvas>();
    bound->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    bound->worldCamera = side;
    bound->planeDistance = 0.5f;
    bound->sortingOrder = 100;  // still below an overlay of a lower order
    GameObject* fill = rt.CreateGameObject("Fill");
    fill->transform().SetParent(&canvas->transform(), false);
    auto* r = fill->AddComponent<RectTransform>();
    r->anchorMin = Vector2(0, 0);
    r->anchorMax = Vector2(1, 1);
    r->sizeDelta = Vector2(0, 0);
    fill->AddComponent<Image>()->color = Color::white;
    GameObject* overlay = rt.CreateGameObject("Overlay");
    overlay->AddComponent<RectTransform>();
    overlay->AddComponent<Canvas>()->sortingOrder = 0;
    Add<Image>(overlay, Rect(280, 100, 20, 20))->color = Color::red;
    Frame();
    EXPECT_TRUE(Near(At(80, 120), Rgb{0, 0, 0}));        // left half: not covered
    EXPECT_TRUE(Near(At(240, 60), Rgb{255, 255, 255}));  // right half: the bound canvas
    EXPECT_TRUE(IsRed(At(290, 110)));                    // the overlay on top
    // Without its camera the canvas covers the window again.
    side->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Near(At(80, 120), Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace kora::test
