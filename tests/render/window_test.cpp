/*
 * Checks the window itself: its drawable size becomes the screen size, a captured frame survives
 * being written to PNG and read back, and a resize reaches both the screen and the UI layout. The
 * window tests draw with Frame() and read the picture with At, while the PNG refusal test needs
 * only files.
 */
#include <unistd.h>

#include "platform/render/png_image.h"
#include "render_fixture.h"

namespace kora::test {
namespace {

using WindowTest = RenderTest;

TEST_F(WindowTest, TheDrawableSizeBecomesTheScreenAndAClearedFrameSavesAsPng) {
    EXPECT_EQ(Screen::width(), window->drawableWidth());
    EXPECT_EQ(Screen::height(), window->drawableHeight());
    EXPECT_EQ(UiScreen::Current().width(), static_cast<float>(window->drawableWidth()));
    AddCamera("Camera", Vector3(0, 0, -5), Color(0.2f, 0.4f, 0.6f));
    const render::PngImage& shot = Frame();
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    // The clear colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
    EXPECT_TRUE(Near(At(10, 10), {51, 102, 153}, 2)) << At(10, 10).r;

    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const std::string path = ::testing::TempDir() + "kora_window_test_" + std::to_string(getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(shot.Write(path, &error)) << error;
    render::PngImage back;
    ASSERT_TRUE(render::PngImage::Read(path, back, &error)) << error;
    EXPECT_EQ(back.width, kWidth);
    // PNG is lossless, so the bytes must match exactly, with no tolerance.
    EXPECT_EQ(back.rgba, shot.rgba);
    unlink(path.c_str());
}

TEST_F(WindowTest, AResizedWindowLaysTheUiOutForItsNewSize) {
    GameObject* canvas = rt.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = rt.CreateGameObject("TopRight");
    go->transform().SetParent(&canvas->transform(), false);
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot =
        Vector2(1, 1);  // a 20 px square in the top-right corner
    rect->sizeDelta = Vector2(20, 20);
    go->AddComponent<Image>()->color = Color::red;
    window->Resize(400, 300);
    // The display applies it, and the driver resizes its buffers at a swap: a few frames later.
    for (int i = 0; i < 5; ++i) {
        presenter->SyncScreen(rt);
        Frame();
    }
    // Stops here if the resize has not arrived, since the pixels read below exist only in the
    // larger picture.
    ASSERT_EQ(picture.width, 400);
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 300);
    EXPECT_EQ(UiScreen::Current().rect(), Rect(0, 0, 400, 300));
    // The square covers x 380 to 400 and y 280 to 300, so this is its middle. The next check reads
    // where that middle was at the old size.
    EXPECT_TRUE(IsRed(At(390, 290)));
    EXPECT_FALSE(IsRed(At(kWidth - 10, kHeight - 10)));
}

TEST(PngImage, AFileThatIsNoPictureIsRefusedWithItsName) {
    const std::string path = ::testing::TempDir() + "kora_not_a_png_" + std::to_string(getpid()) + ".png";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("not a picture", f);
    fclose(f);
    render::PngImage image;
    std::string error;
    EXPECT_FALSE(render::PngImage::Read(path, image, &error));
    // The message has to contain the path, so that a broken asset can be found from the error
    // alone.
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(render::PngImage::Read(path + ".missing", image, &error));
    unlink(path.c_str());
}

}  // namespace
}  // namespace kora::test
