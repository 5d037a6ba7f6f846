/*
 * Shows a runtime in a window. Open makes the window and then the presenter that draws in it.
 * BeginFrame brings the screen size and the window's events into the runtime, and EndFrame draws,
 * saves the screenshot when due and swaps. Finish turns what became of the screenshot into an exit
 * code, so it belongs after the last frame.
 */
#include "window_loop.h"

#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/media/input_system.h"
#include "platform/render/presenter.h"
#include "platform/render/window.h"

namespace kora {

struct WindowLoop::Impl {
    WindowLoopOptions options;
    // Declared before the presenter: members are destroyed in reverse order, so the presenter goes
    // while its window still exists.
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Presenter> presenter;
    bool announced = false;
    bool shotTaken = false;
    bool shotFailed = false;
};

namespace {

bool ParseSize(const std::string& text, int& w, int& h) {
    int n = 0;
    // %n stores how many characters were read, which refuses trailing text: "1280x720" reads 8 of
    // 8, "1280x720p" only 8 of 9.
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &n) != 2 || n != static_cast<int>(text.size()))
        return false;
    return w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
}

}  // namespace

WindowLoop::WindowLoop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
WindowLoop::~WindowLoop() = default;

std::unique_ptr<WindowLoop> WindowLoop::Open(const WindowLoopOptions& options,
                                             const std::string& contentRoot) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    render::WindowOptions wo;
    if (!ParseSize(options.size, wo.width, wo.height)) {
        std::fprintf(stderr, "kora: --window takes a size such as 1280x720, not \"%s\"\n",
                     options.size.c_str());
        return nullptr;
    }
    wo.fullscreen = options.fullscreen;
    wo.vsync = options.vsync;
    wo.touchMouse = options.touchMouse;
    std::string error;
    impl->window = render::Window::Open(wo, &error);
    if (impl->window == nullptr) {
        std::fprintf(stderr, "kora: cannot open a window: %s; run with --headless to play without one\n",
                     error.c_str());
        return nullptr;
    }
    impl->presenter = render::Presenter::Create(*impl->window, contentRoot, &error);
    if (impl->presenter == nullptr) {
        std::fprintf(stderr, "kora: cannot draw in the window: %s; run with --headless\n", error.c_str());
        return nullptr;
    }
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<WindowLoop>(new WindowLoop(std::move(impl)));
}

bool WindowLoop::BeginFrame(Runtime& runtime) {
    Impl& m = *impl_;
    if (!m.announced) {
        Runtime::Scope scope(runtime);
        Debug::Log(Format("Window {0}x{1}, {2}{3}", m.window->drawableWidth(), m.window->drawableHeight(),
                          m.window->contextName(), m.window->touchMouse() ? ", mouse as finger 0" : ""));
        m.announced = true;
    }
    m.presenter->SyncScreen(runtime);
    return m.window->PumpEvents(runtime.Service<InputSystem>().state());
}

void WindowLoop::EndFrame(Runtime& runtime) {
    Impl& m = *impl_;
    m.presenter->Draw(runtime);
    // The time is a lower bound: asked for 2.0 s, with frames at 1.99 and 2.01, the second is
    // saved.
    if (!m.options.screenshot.empty() && !m.shotTaken &&
        runtime.time().unscaledTime >= m.options.screenshotAt) {
        // Set before the attempt, so a failure is reported once and not retried on each frame.
        m.shotTaken = true;
        render::PngImage shot;
        // This text stands when the read fails, as only Write is given the string to fill.
        std::string error = "the back buffer could not be read";
        Runtime::Scope scope(runtime);
        if (m.window->ReadBackBuffer(shot) && shot.Write(m.options.screenshot, &error)) {
            Debug::Log(Format("Screenshot {0} ({1}x{2}) at {3:F1} s", m.options.screenshot, shot.width,
                              shot.height, runtime.time().unscaledTime));
        } else {
            m.shotFailed = true;
            std::fprintf(stderr, "kora: the screenshot was not written: %s\n", error.c_str());
        }
    }
    // Comes after the read, because the back buffer's contents are not defined once it is swapped.
    m.window->SwapBuffers();
}

int WindowLoop::Finish() {
    if (!impl_->options.screenshot.empty() && !impl_->shotTaken) {
        std::fprintf(stderr, "kora: the game stopped before --screenshot-at; no screenshot was written\n");
        return 1;
    }
    // A failed write has already printed its reason, so only the code is returned.
    return impl_->shotFailed ? 1 : 0;
}

}  // namespace kora
