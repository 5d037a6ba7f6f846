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
    EXPECT_TRUE(Near(At(10, 10), {51, 102, 153}, 2)) << At(10, 10).r;

    const std::string path = ::testing::TempDir() + "kora_window_test_" + std::to_string(getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(shot.Write(path, &error)) << error;
    render::PngImage back;
    ASSERT_TRUE(render::PngImage::Read(path, back, &error)) << error;
    EXPECT_EQ(back.width, kWidth);
    EXPECT_EQ(back.rgba, shot.rgba);
    unlink(path.c_str());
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
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(render::PngImage::Read(path + ".missing", image, &error));
    unlink(path.c_str());
}

}  // namespace
}  // namespace kora::test
