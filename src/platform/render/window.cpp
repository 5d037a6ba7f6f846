/*
 * Opens an SDL window with a GL context, feeds its events to the input model, and presents or
 * reads back its picture. Open tries context kinds in order of preference and hands out a Window
 * only once the GL functions are loaded, so the other methods can rely on a live window and
 * context. PumpEvents translates the queued events first and then applies the cursor state the
 * input model asks for. Sizes come in two units, window units and drawable pixels, and the code
 * converts between them wherever SDL expects the other. The Push methods only queue events, which
 * take effect at the next PumpEvents.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/media/input_state.h"
#include "platform/render/gl_api.h"
#include "platform/render/sdl_input.h"

namespace kora::render {

// Owns the SDL window, the context and the video subsystem. Open creates it only after
// SDL_InitSubSystem succeeded, so the destructor's quit is matched by one init.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlApi gl;
    SdlInput input;
    std::string name;
    bool quit = false;

    // The order is the reverse of creation: the context goes before its window, and the subsystem
    // last. Either pointer may be null when no attempt in Open succeeded.
    ~Impl() {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// Wraps SDL's lookup in a plain function whose address can be passed to GlApi::Load.
void* LookupGl(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// One attempt at a window and context of the given kind; nothing is left open when it fails.
bool TryContext(Window::Impl& impl, const WindowOptions& o, bool es, int samples) {
    // Attributes persist between attempts, so each one starts from SDL's defaults.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // Asks for ES 3.0 or desktop 3.3, matching the profile chosen above.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // These attributes are set before the window is created because SDL picks the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
    if (impl.window == nullptr) return false;
    impl.context = SDL_GL_CreateContext(impl.window);
    if (impl.context == nullptr || SDL_GL_MakeCurrent(impl.window, impl.context) != 0) {
        // The context can exist here when only making it current failed. Both pointers are then
        // cleared so that the next attempt starts fresh and Impl's destructor does not free them
        // twice.
        if (impl.context != nullptr) SDL_GL_DeleteContext(impl.context);
        SDL_DestroyWindow(impl.window);
        impl.context = nullptr;
        impl.window = nullptr;
        return false;
    }
    impl.gl.es = es;
    return true;
}

// On a desktop Unix SDL would fall back to drivers that draw nowhere (offscreen, dummy), and probing a
// display protocol that is absent prints its own complaints. Only displays that can exist are tried, unless
// SDL_VIDEODRIVER names a driver on purpose.
void SelectDisplayDrivers() {
#if defined(__linux__) && !defined(__ANDROID__)
    // A driver named in the environment wins, and SDL reads that variable itself.
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
    std::string drivers;
    if (std::getenv("DISPLAY") != nullptr) drivers += "x11,";
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers += "wayland,";
    // KMSDRM needs no display server, so it is listed last in every case. With both variables set
    // the list is "x11,wayland,KMSDRM", and SDL tries it from left to right.
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Stores the reason if the caller wants one and returns null, so every failure below is a
    // single return. Once impl exists, returning also destroys it and with it the window, the
    // context and the subsystem.
    const auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    if (options.width < 1 || options.height < 1) return fail("the window size must be at least 1x1");
    // The input model gets real touches and the real mouse, never SDL's copies of one as the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The hints and the driver list are set before the subsystem starts, since the video driver is
    // chosen during initialisation.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SelectDisplayDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display available (") + SDL_GetError() + ")");
    auto impl = std::make_unique<Impl>();
    // A negative count is treated like 0, which also skips the two fallback attempts without
    // multisampling. With 4 samples there are up to four attempts, and a multisampled desktop
    // context is preferred to an ES one without multisampling.
    const int samples = options.samples > 0 ? options.samples : 0;
    // ES first, as on phones; desktop GL 3.3 core where the driver offers no ES; without multisampling
    // where the display has no such visual.
    const bool opened =
        TryContext(*impl, options, true, samples) || TryContext(*impl, options, false, samples) ||
        (samples > 0 && (TryContext(*impl, options, true, 0) || TryContext(*impl, options, false, 0)));
    if (!opened) return fail(std::string("no OpenGL ES 3.0 or OpenGL 3.3 context (") + SDL_GetError() + ")");
    const char* missing = nullptr;
    // Runs after a context was made current, because on some platforms function addresses depend
    // on it.
    if (!impl->gl.Load(&LookupGl, &missing)) return fail(std::string("the GL driver lacks ") + missing);
    const char* renderer = reinterpret_cast<const char*>(impl->gl.GetString(GL_RENDERER));
    impl->name = std::string(impl->gl.es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " (" +
                 (renderer != nullptr ? renderer : "unknown renderer") + ")";
    GLint windowSamples = 0;
    // Asks the driver what it really granted, which can differ from the count requested.
    impl->gl.GetIntegerv(GL_SAMPLES, &windowSamples);
    if (windowSamples > 1) impl->name += ", " + std::to_string(windowSamples) + "x multisampled";
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // A negative option decides by hardware: the mouse acts as a finger only when SDL reports no
    // touch device. Zero turns this off and a positive value turns it on.
    impl->input.touchMouse = options.touchMouse < 0 ? SDL_GetNumTouchDevices() == 0 : options.touchMouse != 0;
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::PumpEvents(InputState& input) {
    int windowWidth = 1;
    SDL_GetWindowSize(impl_->window, &windowWidth, nullptr);
    const int width = drawableWidth(), height = drawableHeight();
    // Mouse events arrive in window units, so a 1280 wide window with a 2560 pixel drawable gives
    // a scale of 2. The sizes are read once, so all events of this call share them.
    const float scale = static_cast<float>(width) / static_cast<float>(windowWidth > 0 ? windowWidth : 1);
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) {
            impl_->quit = true;
            // Quitting and losing focus both release held input, because the matching key or
            // button releases may never reach this window.
            impl_->input.ReleaseAll(input);
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            impl_->input.ReleaseAll(input);
        } else {
            impl_->input.Handle(e, input, scale, width, height);
        }
    }
    // A mouse that stands in for a finger must reach the on-screen controls: it is never captured or hidden.
    const bool emulating = impl_->input.touchMouse;
    // A mouse acting as a finger overrides both Locked and Confined, whatever the game asks for.
    const bool lock = input.lockState() == CursorLockMode::Locked && !emulating;
    // Relative mode and cursor visibility are compared with SDL's current state and set only when
    // they differ.
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != lock)
        SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
    // A locked cursor is hidden even if the input model says it is visible, while an emulating
    // mouse always shows.
    const int show = emulating || (input.cursorVisible() && !lock) ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != show) SDL_ShowCursor(show);
    const bool grab = input.lockState() == CursorLockMode::Confined && !emulating;
    SDL_SetWindowGrab(impl_->window, grab ? SDL_TRUE : SDL_FALSE);
    // The flag is never cleared, so after one quit event every later call returns false too.
    return !impl_->quit;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}

void Window::Resize(int width, int height) {
    // Sizes below 1 are ignored without an error.
    if (width >= 1 && height >= 1) SDL_SetWindowSize(impl_->window, width, height);
}

void Window::SetVsync(bool on) {
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

int Window::drawableWidth() const {
    int w = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, nullptr);
    // Never less than 1, so callers can divide by it even if the window has no area at the moment.
    return w > 0 ? w : 1;
}

int Window::drawableHeight() const {
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, nullptr, &h);
    return h > 0 ? h : 1;
}

float Window::dpi() const {
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    // Falls back to 96 when the display is unknown, the query fails or the value is not positive.
    // Written as !(dpi > 0), the test catches NaN as well.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) return 96.0f;
    return dpi;
}

bool Window::touchMouse() const {
    return impl_->input.touchMouse;
}

const GlApi& Window::gl() const {
    return impl_->gl;
}

std::string Window::contextName() const {
    return impl_->name;
}

bool Window::ReadBackBuffer(PngImage& out) const {
    const GlApi& gl = impl_->gl;
    const int w = drawableWidth(), h = drawableHeight();
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);
    // Rows are packed without padding, so the buffer is exactly w * h * 4 bytes. This setting and
    // the framebuffer binding stay in force afterwards.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Checked before `out` is touched, so a failed read leaves the caller's picture as it was.
    if (gl.GetError() != GL_NO_ERROR) return false;
    // GL rows run bottom-up; pictures top-down. The back buffer's alpha is not part of the picture.
    out.width = w;
    out.height = h;
    out.rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    // Copies whole rows in reverse: with h = 720, picture row 0 comes from GL row 719.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(h - 1 - y) * stride], stride);
    // Alpha is every fourth byte, starting at index 3, and is forced to opaque.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    return true;
}

void Window::PushFinger(FingerEvent event, int finger, float x, float y) {
    SDL_Event e{};
    e.type = event == FingerEvent::Down ? SDL_FINGERDOWN
             : event == FingerEvent::Up ? SDL_FINGERUP
                                        : SDL_FINGERMOTION;
    e.tfinger.touchId = 1;
    // Finger 0 gets id 1000, finger 1 gets 1001, so a finger keeps one id from down to up.
    e.tfinger.fingerId = 1000 + finger;
    // SDL reports touches as fractions of the window, so pixel 640 of a 1280 pixel drawable
    // becomes 0.5.
    e.tfinger.x = x / static_cast<float>(drawableWidth());
    e.tfinger.y = y / static_cast<float>(drawableHeight());
    e.tfinger.pressure = 1;
    e.tfinger.windowID = SDL_GetWindowID(impl_->window);
    SDL_PushEvent(&e);
}

namespace {
// Turns drawable pixels back into window units, the inverse of the scale in PumpEvents. With a
// 1280 wide window and a 2560 pixel drawable, 300 becomes 150. `drawable` must not be 0, which
// drawableWidth guarantees.
float ToWindow(SDL_Window* window, int drawable, float v) {
    int w = 0;
    SDL_GetWindowSize(window, &w, nullptr);
    return v * static_cast<float>(w > 0 ? w : 1) / static_cast<float>(drawable);
}
}  // namespace

void Window::PushMouseMotion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(impl_->window);
    // The cast drops fractions, so a position can lose up to one window unit. The width ratio
    // serves both axes, as PumpEvents also derives its single scale from the widths.
    e.motion.x = static_cast<Sint32>(ToWindow(impl_->window, drawableWidth(), x));
    e.motion.y = static_cast<Sint32>(ToWindow(impl_->window, drawableWidth(), y));
    SDL_PushEvent(&e);
}

void Window::PushMouseButton(bool down, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    // Presses are always the left button, with a click count of 1.
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(ToWindow(impl_->window, drawableWidth(), x));
    e.button.y = static_cast<Sint32>(ToWindow(impl_->window, drawableWidth(), y));
    SDL_PushEvent(&e);
}

KeyCode Window::MapKey(int deviceKey) {
    return SdlInput::MapKey(static_cast<SDL_Keycode>(deviceKey));
}

void Window::PushQuit() {
    // Takes the same route as a real close request, so the window reports it from PumpEvents
    // rather than at once.
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace kora::render
