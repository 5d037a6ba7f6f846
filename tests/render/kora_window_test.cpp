/*
 * Runs the built kora program as a separate process and judges it by its exit code, its printed
 * output and the screenshot it writes. The tests that need a window first start the virtual
 * display and skip if that fails; the one about a missing display takes the display settings away
 * from the child instead. Screenshots are read back as PNG and checked for broad features such as
 * a horizon or light text, which tolerates small changes in the drawing.
 */
#include <gtest/gtest.h>

#include "tests/common/command_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/render/png_image.h"
#include "virtual_display.h"

namespace kora::test {
namespace {

// env is placed in front of the program on the shell line, so it can hold variable assignments or
// a whole env command. Stderr is folded into stdout, so the tests find error messages in r.out.
CommandRun RunKora(const std::string& args, const std::string& env = "") {
    // A sanitized kora checks memory errors but not the GL driver's leaks (see virtual_display.cpp).
    return RunCommand("ASAN_OPTIONS=detect_leaks=0 " + env + " " + std::string(KORA_EXE) + " " + args +
                      " --prefs :memory: 2>&1");
}

TEST(KoraWindow, AWindowedMatchWritesAScreenshotOfThePlayersView) {
    std::string why;
    if (!VirtualDisplay::Start(&why)) GTEST_SKIP() << "No display server could be started (" << why << ")";
    const std::string shot = ::testing::TempDir() + "kora_shot_" + std::to_string(getpid()) + ".png";
    // The screenshot time has to come before the end of the run, here 5 against 6 seconds.
    const CommandRun r = RunKora(
        "--window 640x360 --mode TDM --map Harbor --round-time 35 --clients 1 --fast "
        "--screenshot " +
        shot + " --screenshot-at 5 --seconds 6");
    // Checked before the picture, so a crashed run reports its own output and not a missing file.
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Window 640x360"), std::string::npos) << r.out;
    render::PngImage picture;
    std::string error;
    ASSERT_TRUE(render::PngImage::Read(shot, picture, &error)) << error << "\n" << r.out;
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 360);
    // Each pixel is packed into one number as red, green, blue without alpha. More than five
    // different values rules out an empty or single-coloured window.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        colours.insert(picture.rgba[i] << 16 | picture.rgba[i + 1] << 8 | picture.rgba[i + 2]);
    EXPECT_GT(colours.size(), 5u);
    // The window shows the local player's own view from eye height: the horizon crosses the picture, so the
    // top rows (sky) and the bottom rows (ground) differ clearly.
    auto rowMean = [&](int y) {
        // Weights blue twice, which helps to tell sky from ground. The mean therefore runs from 0
        // to 4 * 255 = 1020, not to 255.
        long sum = 0;
        for (int x = 0; x < picture.width; ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 4;
            sum += picture.rgba[i] + picture.rgba[i + 1] + 2 * picture.rgba[i + 2];
        }
        return sum / picture.width;
    };
    // Sums eight rows from each end, row 0 being the top. Either end may be the brighter, hence
    // the absolute value. With integer division, "above 20" needs the two sums to differ by at
    // least 168.
    long top = 0, bottom = 0;
    for (int y = 0; y < 8; ++y) {
        top += rowMean(y);
        bottom += rowMean(picture.height - 1 - y);
    }
    EXPECT_GT(std::abs(top - bottom) / 8, 20) << "no horizon in the player's view";
    unlink(shot.c_str());
}

TEST(KoraWindow, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
    // Removes both display variables and pins SDL to x11, so it can't fall back on another video
    // driver and open a window after all.
    const CommandRun r = RunKora("--seconds 1", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("no display available"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    // The first line break must be the last character, which means exactly one line. Empty output
    // would pass this check too, as both sides become npos, so the searches above are needed with
    // it.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

TEST(KoraWindow, TheLobbyShowsItsCanvas) {
    std::string why;
    if (!VirtualDisplay::Start(&why)) GTEST_SKIP() << "No display server could be started (" << why << ")";
    const std::string shot = ::testing::TempDir() + "kora_lobby_" + std::to_string(getpid()) + ".png";
    // No mode or map is given, and the program then opens in the lobby.
    const CommandRun r =
        // After the lobby's opening: a fade from black and its loading screen take the first 3.5 s.
        RunKora("--window 320x180 --fast --seconds 6 --screenshot " + shot + " --screenshot-at 5");
    ASSERT_EQ(r.code, 0) << r.out;
    render::PngImage picture;
    std::string error;
    ASSERT_TRUE(render::PngImage::Read(shot, picture, &error)) << error;
    // The backdrop's colour (#1B2633) in a corner, and the title's light glyphs in the band above the middle.
    const uint8_t* corner = picture.Pixel(2, picture.height - 3);
    // Compared exactly, since the backdrop is a flat colour. The pixel is at (2, 177) of 320x180,
    // near the bottom-left corner.
    EXPECT_EQ(corner[0], 0x1B);
    EXPECT_EQ(corner[1], 0x26);
    EXPECT_EQ(corner[2], 0x33);
    // The band is rows 25 to 67 of 180. Red alone is enough to tell the two apart: the backdrop's
    // red is 27, far under the limit of 200.
    size_t light = 0;
    for (int y = picture.height * 14 / 100; y < picture.height * 38 / 100; ++y)
        for (int x = 0; x < picture.width; ++x)
            light += picture.Pixel(x, y)[0] > 200;
    EXPECT_GT(light, 50u);
    unlink(shot.c_str());
}

TEST(KoraWindow, AScreenshotThatCannotBeWrittenFailsTheRun) {
    std::string why;
    if (!VirtualDisplay::Start(&why)) GTEST_SKIP() << "No display server could be started (" << why << ")";
    // The folder doesn't exist, so writing the file fails although the window and the run itself
    // work. The exit code has to report that.
    const CommandRun r =
        RunKora("--window 320x180 --fast --seconds 1 --screenshot /nonexistent/dir/shot.png");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("the screenshot was not written"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kora::test
