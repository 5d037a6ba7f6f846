#pragma once
// Draws one runtime into a window: the 3D scene of its cameras, then its canvases and its immediate-mode GUI
// draws on top. It reads the same data the headless tests read; the game does not know it exists.

#include <memory>
#include <string>

namespace kora {
class Runtime;
}

namespace kora::render {

class Window;

struct FrameStats {
    int cameras = 0;
    int sceneDrawCalls = 0;
    int uiDrawCalls = 0;
};

class Presenter {
  public:
    // Null with `error` set when the shaders do not build on this context.
    static std::unique_ptr<Presenter> Create(Window& window, const std::string& contentRoot,
                                             std::string* error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Sets the runtime's screen (and UI screen) to the window's drawable size, so the next frame lays out
    // for it. Call before ticking the runtime.
    void SyncScreen(Runtime& runtime);
    // Draws the runtime's current state into the back buffer (the caller swaps).
    void Draw(Runtime& runtime);
    const FrameStats& stats() const { return stats_; }

  private:
    struct Impl;
    explicit Presenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
};

}  // namespace kora::render
