/*
 * Draws textures, meshes, sprites, lines and particles through the render fixture and judges them
 * by single pixels and by the presenter's draw counter. Textures, sprites and mesh files come from
 * a folder on disk that is written before the runtime is built and removed after each test. A test
 * builds its scene, calls Frame to tick, draw and read back, then turns world points into pixels
 * with the camera and reads them. The pixel reads see the last frame only, so a change to the
 * scene needs another Frame before it can be checked.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/media/line_renderer.h"
#include "platform/media/particle_system.h"
#include "platform/render/png_image.h"
#include "render_fixture.h"

namespace kora::test {
namespace {

// A content folder of its own: a 2x2 texture (red, green over blue, white), a sprite twice as wide as high,
// a one-triangle mesh and a broken one.
std::shared_ptr<ContentLibrary> MakeContent() {
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::string root = ::testing::TempDir() + "kora_render_content_" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/textures");
    std::filesystem::create_directories(root + "/sprites");
    std::filesystem::create_directories(root + "/meshes");
    render::PngImage checker;
    checker.width = checker.height = 2;
    // Four RGBA bytes per pixel, top row first: red and green, then blue and white.
    checker.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    checker.Write(root + "/textures/checker.png", nullptr);
    render::PngImage wide;
    wide.width = 2;
    wide.height = 1;
    wide.rgba = {0, 255, 0, 255, 0, 255, 0, 255};
    wide.Write(root + "/sprites/wide.png", nullptr);
    // The index order 0, 2, 1 runs bottom left, top, bottom right, which is clockwise as seen by
    // the test's camera on the negative Z side.
    std::ofstream(root + "/meshes/tri.json") << R"({"vertices": [[-1, -1, 0], [1, -1, 0], [0, 1, 0]],
                                                   "triangles": [0, 2, 1]})";
    // With one vertex the only valid index is 0, so 1 and 2 are out of range.
    std::ofstream(root + "/meshes/broken.json") << R"({"vertices": [[0, 0, 0]], "triangles": [0, 1, 2]})";
    return std::make_shared<ContentLibrary>(root);
}

class ContentDrawTest : public RenderTest {
  protected:
    // The argument is evaluated before the base constructor runs, so the files are on disk by the
    // time the runtime gets its library.
    ContentDrawTest() : RenderTest(MakeContent()) {}
    // The derived destructor runs before the fixture's members go, so rt can still be asked for
    // the folder. A skipped test gets here as well.
    ~ContentDrawTest() override { std::filesystem::remove_all(rt.content().root()); }
};

TEST_F(ContentDrawTest, ATextureShowsUprightOnAQuadAndItsOffsetShiftsIt) {
    Camera* camera = AddCamera("Camera", Vector3(0, 0, -1), Color::black);
    AddLight();
    MeshRenderer* quad = AddMesh("Quad", "Quad", Vector3::zero, Color::white);
    quad->material().SetMainTexture("checker");
    Frame();
    // Goes from a world point on the quad's plane to its colour in the latest picture.
    const auto at = [&](float x, float y) {
        const Vector3 p = camera->WorldToScreenPoint(Vector3(x, y, 0));
        return At(p.x, p.y);
    };
    // At the texel centres, where filtering gives the texel itself.
    EXPECT_TRUE(Near(at(-0.25f, 0.25f), {255, 0, 0}, 30));  // the picture's top-left is red
    EXPECT_TRUE(Near(at(0.25f, 0.25f), {0, 255, 0}, 30));
    EXPECT_TRUE(Near(at(-0.25f, -0.25f), {0, 0, 255}, 30));
    EXPECT_TRUE(Near(at(0.25f, -0.25f), {255, 255, 255}, 30));
    // Half a picture to the right: what was on the right shows on the left.
    quad->material().SetMainTextureOffset(Vector2(0.5f, 0));
    // The left texel centre, at a quarter of the width, now samples 0.25 + 0.5 = 0.75, the centre
    // of the green texel.
    Frame();
    EXPECT_TRUE(Near(at(-0.25f, 0.25f), {0, 255, 0}, 30));
}

TEST_F(ContentDrawTest, MeshAssetsDrawAndABrokenOneIsLoggedOnceAndSkipped) {
    Camera* camera = AddCamera("Camera", Vector3(0, 0, -4), Color::black);
    AddLight();
    AddMesh("Tri", "tri", Vector3::zero, Color::red);
    // The broken and the missing mesh stand off to the side, away from both probed points.
    AddMesh("Broken", "broken", Vector3(5, 0, 0), Color::red);
    AddMesh("Missing", "nowhere", Vector3(5, 0, 0), Color::red);
    Frame();
    // The second frame is what tests "once": a message logged on every draw would be counted twice
    // below.
    Frame();
    const Vector3 inside = camera->WorldToScreenPoint(Vector3(0, -0.5f, 0));
    // This point is inside the triangle's bounding box but outside its slanted side, which at y
    // 0.5 has already come in to x 0.25. A box drawn in place of the mesh would fail here.
    const Vector3 outside = camera->WorldToScreenPoint(Vector3(0.8f, 0.5f, 0));
    EXPECT_TRUE(IsRed(At(inside.x, inside.y)));
    EXPECT_TRUE(Near(At(outside.x, outside.y), {0, 0, 0}));
    // Three renderers, one draw call: the two without a usable mesh issue none.
    EXPECT_EQ(presenter->stats().sceneDrawCalls, 1);
    EXPECT_EQ(rt.log().CountContaining("Mesh broken: a triangle index is out of range"), 1u);
    EXPECT_EQ(rt.log().CountContaining("Mesh nowhere: "), 1u);
}

TEST_F(ContentDrawTest, ASpriteKeepsItsAspectWhenAsked) {
    GameObject* canvas = rt.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = rt.CreateGameObject("Icon");
    go->transform().SetParent(&canvas->transform(), false);
    auto* rect = go->AddComponent<RectTransform>();
    // Anchors and pivot in the bottom-left corner make the rect cover pixels 0 to 100 both ways,
    // so the probes below can be given as plain pixels.
    rect->anchorMin = rect->anchorMax = rect->pivot = Vector2(0, 0);
    rect->anchoredPosition = Vector2(0, 0);
    rect->sizeDelta = Vector2(100, 100);
    auto* image = go->AddComponent<Image>();
    image->sprite = "wide";
    Frame();
    EXPECT_TRUE(Near(At(50, 10), {0, 255, 0}));
    image->preserveAspect = true;  // 100 x 50, centred
    Frame();
    // The 50 pixel high picture centred in 100 covers y 25 to 75, so y 10, green while the sprite
    // was stretched, is now empty and y 50 is still covered.
    EXPECT_TRUE(Near(At(50, 10), {0, 0, 0}));
    EXPECT_TRUE(Near(At(50, 50), {0, 255, 0}));
}

TEST_F(ContentDrawTest, ManyBoxesShareOneMeshAndCostOneDrawEach) {
    AddCamera("Camera", Vector3(0, 10, -30), Color::black);
    AddLight();
    // Twenty to a row: x runs from -10 to 9, and the integer division i / 20 gives rows 0 to 14,
    // two units apart. Shapes alternate and three blues rotate.
    for (int i = 0; i < 300; ++i)
        AddMesh("Box" + std::to_string(i), i % 2 ? "Cube" : "Sphere",
                Vector3(i % 20 - 10.0f, 0, i / 20 * 2.0f),
                Color(0.5f, 0.5f, static_cast<float>(i % 3) / 2.0f));
    Frame();
    // The exact count fails if objects are merged into one draw, drawn twice or culled from this
    // viewpoint.
    EXPECT_EQ(presenter->stats().sceneDrawCalls, 300);
}

TEST_F(ContentDrawTest, LinesAndParticlesShowBlendedOverTheScene) {
    Camera* camera = AddCamera("Camera", Vector3(0, 0, -5), Color::black);
    // The scene has no light, so the line has to reach full red from its own colour.
    GameObject* tracer = rt.CreateGameObject("Tracer");
    auto* line = tracer->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(-2, 1, 0), Vector3(2, 1, 0)});
    line->startWidth = line->endWidth = 0.3f;
    line->startColor = line->endColor = Color::red;
    GameObject* sparks = rt.CreateGameObject("Sparks");
    sparks->transform().SetPosition(Vector3(0, -1, 0));
    auto* ps = sparks->AddComponent<ParticleSystem>();
    // Without playing on awake, the burst comes from the explicit Emit.
    ps->playOnAwake = false;
    ps->Emit(30);
    Frame();
    const Vector3 onLine = camera->WorldToScreenPoint(Vector3(0, 1, 0));
    EXPECT_TRUE(IsRed(At(onLine.x, onLine.y)));
    const Vector3 burst = camera->WorldToScreenPoint(Vector3(0, -1, 0));
    // Counts bright pixels in a 61 by 61 square around the burst. At gives -1 outside the picture,
    // so positions off the window never count as lit.
    int lit = 0;
    for (int dx = -30; dx <= 30; ++dx)
        for (int dy = -30; dy <= 30; ++dy)
            lit += At(burst.x + dx, burst.y + dy).r > 40;
    EXPECT_GT(lit, 20);
    // A second later the burst has faded.
    for (int i = 0; i < 70; ++i)
        Frame();
    // Seventy ticks of 1/60 s are about 1.17 s. The same square must now be fully dark, which also
    // requires the red line to lie outside it.
    lit = 0;
    for (int dx = -30; dx <= 30; ++dx)
        for (int dy = -30; dy <= 30; ++dy)
            lit += At(burst.x + dx, burst.y + dy).r > 40;
    EXPECT_EQ(lit, 0);
}

}  // namespace
}  // namespace kora::test
