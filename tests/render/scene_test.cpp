/*
 * Builds small scenes of cameras, cubes and quads and checks single pixels to pin down projection,
 * viewports, camera order, layers, render targets and ambient light. Expected positions come from
 * the camera's own WorldToScreenPoint, so the tests hold the drawn picture and that calculation to
 * the same answer. Each check follows a Frame, which draws the scene and reads it back. Most
 * backgrounds are grey or a strong colour, so that "nothing drawn here" can be told from an object
 * drawn black.
 */
#include <nlohmann/json.hpp>

#include "platform/media/post_processing.h"
#include "platform/media/vignette.h"
#include "render_fixture.h"

namespace kora::test {
namespace {

using SceneTest = RenderTest;

// Half intensity reads back as 128 of 255, the value the background checks expect.
const Color kGrey(0.5f, 0.5f, 0.5f);

TEST_F(SceneTest, ARedCubeShowsWhereTheCameraProjectsItAndMovesWithTheCamera) {
    Camera* camera = AddCamera("Camera", Vector3(0, 0, -5), kGrey);
    AddLight();
    AddMesh("Cube", "Cube", Vector3::zero, Color::red);
    Frame();
    Vector3 centre = camera->WorldToScreenPoint(Vector3::zero);
    EXPECT_TRUE(IsRed(At(centre.x, centre.y)));
    // A point near the corner, clear of the cube, shows the camera's background.
    EXPECT_TRUE(Near(At(5, 5), {128, 128, 128}, 2));

    // Moving the camera right and up shifts the cube left and down in the picture.
    camera->transform().SetPosition(Vector3(1.0f, 0.5f, -5));
    Frame();
    const Vector3 moved = camera->WorldToScreenPoint(Vector3::zero);
    // Asserted because the checks after it rest on it: the cube must have moved far enough for its
    // old centre to show background again.
    ASSERT_GT(Vector2::Distance(Vector2(moved.x, moved.y), Vector2(centre.x, centre.y)), 40.0f);
    EXPECT_TRUE(IsRed(At(moved.x, moved.y)));
    EXPECT_TRUE(Near(At(centre.x, centre.y), {128, 128, 128}, 2));
    // The cube's right edge lies where the projection of its corner says.
    const Vector3 edge = camera->WorldToScreenPoint(Vector3(0.5f, 0, -0.5f));
    // Probes two pixels to each side of the front face's corner. From x 1 the camera also sees a
    // strip of the cube's right face. The light runs along +Z and only grazes that face, so it
    // stays too dark for IsRed, and the bright red must end at the corner.
    EXPECT_TRUE(IsRed(At(edge.x - 2, edge.y)));
    EXPECT_FALSE(IsRed(At(edge.x + 2, edge.y)));
}

TEST_F(SceneTest, CamerasDrawIntoTheirViewportsInDepthOrder) {
    struct Case {
        float rightDepth;
        Rgb left, right;
        int drawn;  // a camera under one that clears the whole screen is skipped
    };
    const Rgb blue{0, 0, 255}, green{0, 255, 0};
    // With depth 1 the right camera draws after the full one and covers its half. With depth -1 it
    // would draw first and be wiped by the full camera's clear, so it is skipped and the count is
    // 1.
    for (const Case& c : {Case{1, blue, green, 2}, Case{-1, blue, blue, 1}}) {
        SCOPED_TRACE(c.rightDepth);
        Camera* full = AddCamera("Full", Vector3(0, 0, -5), Color::blue);
        Camera* right = AddCamera("Right", Vector3(0, 0, -5), Color::green);
        // The viewport is given in fractions of the window: the right half at full height, pixels
        // 160 to 320.
        right->rect = Rect(0.5f, 0, 0.5f, 1);
        right->depth = c.rightDepth;
        Frame();
        EXPECT_TRUE(Near(At(kWidth * 0.25f, kHeight * 0.5f), c.left));
        EXPECT_TRUE(Near(At(kWidth * 0.75f, kHeight * 0.5f), c.right));
        EXPECT_EQ(presenter->stats().cameras, c.drawn);
        // Both cameras go at once, or they would still be drawn and counted in the next case.
        rt.DestroyImmediate(&full->gameObject());
        rt.DestroyImmediate(&right->gameObject());
    }
}

TEST_F(SceneTest, ACullingMaskHidesOtherLayersAndADepthOnlyCameraDrawsOverThePicture) {
    Camera* camera = AddCamera("Camera", Vector3(0, 0, -5), kGrey);
    AddLight();
    MeshRenderer* cube = AddMesh("Cube", "Cube", Vector3::zero, Color::red);
    cube->gameObject().SetLayer(8);
    // Every bit except that of layer 8, the cube's layer, so the camera draws its background and
    // nothing else.
    camera->cullingMask = ~(1 << 8);
    Frame();
    const Vector3 centre = camera->WorldToScreenPoint(Vector3::zero);
    EXPECT_TRUE(Near(At(centre.x, centre.y), {128, 128, 128}, 2));

    // Same position as the first camera, so the centre worked out before still holds. Its blue
    // background must not appear anywhere: blue in the corner would mean that it cleared colour as
    // well as depth.
    Camera* overlay = AddCamera("Overlay", Vector3(0, 0, -5), Color::blue);
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->cullingMask = 1 << 8;
    overlay->depth = 1;
    Frame();
    EXPECT_TRUE(IsRed(At(centre.x, centre.y)));
    EXPECT_TRUE(Near(At(5, 5), {128, 128, 128}, 2));  // the overlay kept the picture under it
}

TEST_F(SceneTest, ARenderTargetCameraShowsOnAQuadAndItsVignetteDarkensTheEdge) {
    AddLight();
    // Stands 100 units to the side with nothing in front of it, so its picture is plain red
    // background. Red on the glass can then only have come through the render target.
    Camera* scope = AddCamera("ScopeCamera", Vector3(100, 0, 0), Color::red);
    scope->targetTexture = "scope";
    scope->targetWidth = 128;
    scope->targetHeight = 128;
    Camera* camera = AddCamera("Camera", Vector3(0, 0, -2), kGrey);
    MeshRenderer* glass = AddMesh("Glass", "Quad", Vector3::zero, Color::white);
    // The material names the target just as it would name a texture file; the matching string is
    // the whole link between the two.
    glass->material().SetMainTexture("scope");
    Frame();
    const Vector3 centre = camera->WorldToScreenPoint(Vector3::zero);
    // On a quad from -0.5 to 0.5, world 0.45 is 0.95 of the way across the texture, close to the
    // edge but still on the glass. The vignette's centre is later moved to that same 0.95.
    const Vector3 corner = camera->WorldToScreenPoint(Vector3(0.45f, 0.45f, 0));
    EXPECT_TRUE(IsRed(At(centre.x, centre.y)));
    EXPECT_TRUE(IsRed(At(corner.x, corner.y)));

    auto* vignette = scope->gameObject().AddComponent<Vignette>();
    vignette->innerDistance = 0.3f;
    vignette->outerDistance = 0.8f;
    Frame();
    // The middle must stay bright, or a vignette that darkened the whole target would pass the
    // corner check.
    EXPECT_TRUE(IsRed(At(centre.x, centre.y)));
    EXPECT_LT(At(corner.x, corner.y).r, 60);
    // Moved to the corner, the vignette leaves that corner bright and darkens the opposite one.
    vignette->center = Vector2(0.95f, 0.95f);
    Frame();
    EXPECT_TRUE(IsRed(At(corner.x, corner.y)));
    const Vector3 opposite = camera->WorldToScreenPoint(Vector3(-0.45f, -0.45f, 0));
    EXPECT_LT(At(opposite.x, opposite.y).r, 60);
    // Anti-aliased, the target is drawn multisampled and resolved into the same texture.
    scope->gameObject().AddComponent<PostProcessing>();
    Frame();
    EXPECT_TRUE(IsRed(At(corner.x, corner.y)));
    EXPECT_LT(At(opposite.x, opposite.y).r, 60);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST_F(SceneTest, TheSceneSettingsGiveTheAmbientLight) {
    struct Case {
        const char* settings;
        Rgb cube;  // a white cube without any light shows the ambient colour
    };
    // A missing setting and one of the wrong type both give the default colour. The hex form and
    // the list of fractions are both accepted: 0x80 and 0.5 each come out as 128.
    const Case cases[] = {{"{}", {89, 92, 102}},
                          {R"({"render": {"ambient": "#FF8000"}})", {255, 128, 0}},
                          {R"({"render": {"ambient": [0, 0.5, 0]}})", {0, 128, 0}},
                          {R"({"render": {"ambient": 7}})", {89, 92, 102}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // A fresh scene for each case stands in for destroying the last case's camera and cube;
        // the counter keeps the names apart.
        rt.scenes().NewScene("Lit" + std::to_string(n++));
        rt.scenes().activeScene().settings = nlohmann::json::parse(c.settings);
        // No light is added, so the white cube returns the ambient colour unchanged. The black
        // background differs from each expected colour, so a cube that isn't drawn fails.
        Camera* camera = AddCamera("Camera", Vector3(0, 0, -5), Color::black);
        AddMesh("Cube", "Cube", Vector3::zero, Color::white);
        Frame();
        const Vector3 centre = camera->WorldToScreenPoint(Vector3::zero);
        EXPECT_TRUE(Near(At(centre.x, centre.y), c.cube, 3));
    }
    // Only the value 7 is reported. The empty settings fall back to the default without a message.
    EXPECT_EQ(rt.log().CountContaining("\"render.ambient\" is not a colour"), 1u);
}

}  // namespace
}  // namespace kora::test
