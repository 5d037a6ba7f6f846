// Frames per second and CPU cost of the presenter drawing Harbor with 16 soldier bodies from the overview
// camera at 1280x720, on a private Xvfb with Mesa's software GL. Figures are printed, never asserted.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/render/presenter.h"
#include "platform/render/window.h"
#include "virtual_display.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    using namespace kora;
    std::string why;
    if (!test::VirtualDisplay::Start(&why)) {
        std::printf("kora-bench-render: skipped, no display server could be started (%s)\n", why.c_str());
        return 0;
    }
    render::WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.vsync = false;
    wo.samples = 0;
    auto window = render::Window::Open(wo, &why);
    if (window == nullptr) {
        std::printf("kora-bench-render: skipped, no window (%s)\n", why.c_str());
        return 0;
    }
    RuntimeOptions ro;
    ro.consoleLog = false;
    Runtime rt(ro);
    Runtime::Scope scope(rt);
    auto presenter = render::Presenter::Create(*window, rt.content().root(), &why);
    if (presenter == nullptr || !rt.scenes().LoadSceneNow("Harbor")) {
        std::fprintf(stderr, "kora-bench-render: %s\n",
                     presenter == nullptr ? why.c_str() : "Harbor did not load");
        return 1;
    }
    for (int i = 0; i < 16; ++i) {
        const Vector3 at(-15.0f + static_cast<float>(i % 8) * 4.0f, 0, i < 8 ? -16.0f : 16.0f);
        Instantiate(i < 8 ? "SoldierDelta" : "SoldierRecon", at, Quaternion::identity);
    }
    // No frame is ticked: the match would leave a map that has no room for the lobby. The presenter only
    // reads the scene as loaded.
    presenter->SyncScreen(rt);
    if (GameObject* room = rt.scenes().Find("Match/RoomCamera")) room->SetActive(false);

    const auto frame = [&] {
        presenter->Draw(rt);
        window->SwapBuffers();
    };
    for (int i = 0; i < 20; ++i)
        frame();
    constexpr int kFrames = 300;
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        const double before = ThreadSeconds();
        presenter->Draw(rt);
        cpu += ThreadSeconds() - before;
        window->SwapBuffers();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const render::FrameStats& s = presenter->stats();
    std::printf("Harbor with 16 soldier bodies, %dx%d, %s\n", window->drawableWidth(),
                window->drawableHeight(), window->contextName().c_str());
    std::printf("  %.1f frames per second, %.3f ms CPU per frame in the presenter (%d frames)\n",
                kFrames / wall, cpu * 1000.0 / kFrames, kFrames);
    std::printf("  %d cameras, %d scene draw calls and %d UI draw calls per frame\n", s.cameras,
                s.sceneDrawCalls, s.uiDrawCalls);
    return 0;
}
