#pragma once
// The game window: an SDL2 window titled "Kora" with an OpenGL ES 3.0 context (desktop GL 3.3 core where ES
// is not offered), vsync, resize and DPI. It turns SDL events into the runtime's input model and can read
// its back buffer into a picture. Opening fails with a one-line reason when no display can be reached.

#include <memory>
#include <string>

#include "platform/media/key_code.h"
#include "platform/render/png_image.h"

namespace kora {
class InputState;
}

namespace kora::render {

struct GlApi;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // tests and benchmarks draw without showing the window
    int samples = 4;      // multisampling of the window's picture; 0 turns it off
    // The mouse also drives finger 0, so touch controls work with a mouse. -1: when no touch screen exists.
    int touchMouse = -1;
    std::string title = "Kora";
};

// Touch phases a test or a tool pushes into the window's own event queue, as the device would.
enum class FingerEvent { Down, Motion, Up };

class Window {
  public:
    // Null with `error` set (one line) when there is no display or no usable GL context.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains the event queue into `input` (touches, mouse, keys) and applies the cursor state `input` asks
    // for. False once the window was asked to close.
    bool PumpEvents(InputState& input);
    void SwapBuffers();
    void SetVsync(bool on);
    // Asks for a new size in window units, as a player dragging its border would.
    void Resize(int width, int height);
    // Size of the picture in pixels (larger than the window's size on high-density screens).
    int drawableWidth() const;
    int drawableHeight() const;
    float dpi() const;
    bool touchMouse() const;
    const GlApi& gl() const;
    // A description of the context, such as "OpenGL ES 3.0 (llvmpipe)".
    std::string contextName() const;

    // Reads the back buffer (call before SwapBuffers) into `out`.
    bool ReadBackBuffer(PngImage& out) const;

    // Pushes device events into the window's queue; positions are pixels of the picture, origin top-left.
    void PushFinger(FingerEvent event, int finger, float x, float y);
    void PushMouseMotion(float x, float y);
    void PushMouseButton(bool down, float x, float y);
    void PushQuit();

    // The key a device key code (SDL's) stands for; KeyCode::None for keys the game has no name for.
    static KeyCode MapKey(int deviceKey);

    struct Impl;

  private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kora::render
