#pragma once
// A runtime drawn into a small window on the tests' private display, with helpers that build a scene and
// read back what the window shows. Pixels are addressed like the screen: origin bottom-left, y up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/media/input_system.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/screen.h"
#include "platform/render/presenter.h"
#include "platform/render/window.h"
#include "platform/ui/ui.h"
#include "virtual_display.h"

namespace kora::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    static RuntimeOptions Options(std::shared_ptr<ContentLibrary> content) {
        RuntimeOptions o;
        o.consoleLog = false;
        o.content = std::move(content);
        return o;
    }

    // The game's content folder unless a test brings its own.
    explicit RenderTest(std::shared_ptr<ContentLibrary> content = nullptr)
        : rt(Options(std::move(content))) {}

    void SetUp() override { OpenWindow(render::WindowOptions{}); }

    void OpenWindow(render::WindowOptions o) {
        std::string why;
        if (!VirtualDisplay::Start(&why))
            GTEST_SKIP() << "No display server could be started (" << why << ")";
        o.width = kWidth;
        o.height = kHeight;
        o.samples = 0;  // exact pixels
        o.vsync = false;
        window = render::Window::Open(o, &why);
        // The display is up: a window that does not open there is a fault, not a reason to skip.
        ASSERT_NE(window, nullptr) << why;
        presenter = render::Presenter::Create(*window, rt.content().root(), &why);
        ASSERT_NE(presenter, nullptr) << why;
        presenter->SyncScreen(rt);
    }

    // One frame: events, tick, draw, read back, swap.
    const render::PngImage& Frame() {
        window->PumpEvents(rt.Service<InputSystem>().state());
        rt.Tick(1.0f / 60.0f);
        presenter->Draw(rt);
        EXPECT_TRUE(window->ReadBackBuffer(picture));
        window->SwapBuffers();
        return picture;
    }

    Rgb At(float x, float y) const {
        const int px = static_cast<int>(x), py = picture.height - 1 - static_cast<int>(y);
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return {-1, -1, -1};
        const uint8_t* p = picture.Pixel(px, py);
        return {p[0], p[1], p[2]};
    }

    Camera* AddCamera(const std::string& name, Vector3 position, Color background) {
        GameObject* go = rt.CreateGameObject(name);
        go->transform().SetPosition(position);
        auto* c = go->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = background;
        return c;
    }

    // A directional light shining along +Z, so faces turned to a camera looking along +Z are fully lit.
    void AddLight() {
        GameObject* go = rt.CreateGameObject("Sun");
        auto* l = go->AddComponent<Light>();
        l->type = LightType::Directional;
    }

    MeshRenderer* AddMesh(const std::string& name, const std::string& mesh, Vector3 position, Color color) {
        GameObject* go = rt.CreateGameObject(name);
        go->transform().SetPosition(position);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->material().SetColor(color);
        return r;
    }

    Runtime rt;
    Runtime::Scope scope{rt};
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Presenter> presenter;
    render::PngImage picture;
};

inline bool IsRed(Rgb c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
inline bool Near(Rgb c, Rgb want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

}  // namespace kora::test
