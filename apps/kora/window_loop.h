#pragma once
// The windowed side of the main job: one window that shows the first player's runtime, feeds it the
// window's touches, mouse and keys, and writes a screenshot at a given game time. The headless loop in
// main.cpp stays as it is; it calls BeginFrame before and EndFrame after each frame's ticks.

#include <memory>
#include <string>

namespace kora {

class Runtime;

struct WindowLoopOptions {
    std::string size = "1280x720";  // WxH
    bool fullscreen = false;
    bool vsync = true;
    int touchMouse = -1;     // -1: the mouse is also finger 0 when the device has no touch screen
    std::string screenshot;  // PNG file; empty: none
    double screenshotAt = 0;
};

class WindowLoop {
  public:
    // Null when no window can be opened; the reason was printed as one line on stderr.
    static std::unique_ptr<WindowLoop> Open(const WindowLoopOptions& options, const std::string& contentRoot);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Window events into the runtime's input and its screen size; false once the player closed the window.
    bool BeginFrame(Runtime& runtime);
    // Draws the runtime, writes the screenshot when its time has come, shows the frame.
    void EndFrame(Runtime& runtime);
    // 0, or 1 (said on stderr) when a screenshot was asked for and not written.
    int Finish();

  private:
    struct Impl;
    explicit WindowLoop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kora
