/*
 * Owns the renderers and shared GPU libraries for one window, and runs them in order for each
 * frame. Create builds everything and compiles the shaders, SyncScreen passes the window's size
 * and density to the runtime's services, and Draw clears the window's framebuffer, then draws the
 * scene and the UI over it.
 */
#include "platform/render/presenter.h"

#include "platform/engine/runtime.h"
#include "platform/media/screen.h"
#include "platform/render/gl_api.h"
#include "platform/render/mesh_library.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/texture_library.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/vignette_pass.h"
#include "platform/render/window.h"
#include "platform/ui/ui_screen.h"

namespace kora::render {

// Member order matters: members are initialised in this order and destroyed in reverse, so the
// libraries exist before the renderers that refer to them and outlast them. The window is only
// referenced, and it must outlive this struct because its GL table is used for the deletes.
struct Presenter::Impl {
    Window& window;
    const GlApi& gl;
    MeshLibrary meshes;
    TextureLibrary textures;
    VignettePass vignette;
    SceneRenderer scene;
    UiRenderer ui;

    Impl(Window& w, const std::string& root)
        : window(w),
          gl(w.gl()),
          meshes(gl),
          textures(gl, root),
          vignette(gl, textures),
          scene(gl, meshes, textures, vignette),
          ui(gl, textures, root) {}
};

Presenter::Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
Presenter::~Presenter() = default;

std::unique_ptr<Presenter> Presenter::Create(Window& window, const std::string& contentRoot,
                                             std::string* error) {
    auto impl = std::make_unique<Impl>(window, contentRoot);
    std::string why;
    // Stops at the first failure, so `why` describes that one.
    if (!impl->vignette.Init(&why) || !impl->scene.Init(&why) || !impl->ui.Init(&why)) {
        if (error != nullptr) *error = "the presenter's shaders do not build: " + why;
        return nullptr;
    }
    return std::unique_ptr<Presenter>(new Presenter(std::move(impl)));
}

void Presenter::SyncScreen(Runtime& runtime) {
    Runtime::Scope scope(runtime);
    const int w = impl_->window.drawableWidth(), h = impl_->window.drawableHeight();
    ScreenState& screen = runtime.Service<ScreenState>();
    if (screen.width != w || screen.height != h) Screen::SetResolution(w, h);
    screen.dpi = impl_->window.dpi();
    UiScreen& ui = runtime.Service<UiScreen>();
    // Checked apart from the screen's size, since either can be out of step alone. Unchanged sizes
    // set nothing.
    if (ui.width() != static_cast<float>(w) || ui.height() != static_cast<float>(h))
        ui.SetSize(static_cast<float>(w), static_cast<float>(h));
}

void Presenter::Draw(Runtime& runtime) {
    Runtime::Scope scope(runtime);
    const int w = impl_->window.drawableWidth(), h = impl_->window.drawableHeight();
    const GlApi& gl = impl_->gl;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, w, h);
    gl.Disable(GL_SCISSOR_TEST);
    // Scissor and depth mask also limit glClear; if left over from an earlier frame, they would
    // leave parts of the window or the depth buffer uncleared.
    gl.DepthMask(GL_TRUE);
    // What no camera covers stays black.
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    impl_->scene.Draw(runtime, w, h);
    impl_->ui.Draw(runtime, w, h);
    // The counts are read only after both draws, so they describe this frame.
    stats_.cameras = impl_->scene.cameraCount();
    stats_.sceneDrawCalls = impl_->scene.drawCalls();
    stats_.uiDrawCalls = impl_->ui.drawCalls();
}

}  // namespace kora::render
