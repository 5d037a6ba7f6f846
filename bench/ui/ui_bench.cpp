// Cost of routing pointers through a HUD-sized UI tree and of recording a GUI pass.

#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace kora {
namespace {

RuntimeOptions Quiet() {
    RuntimeOptions o;
    o.consoleLog = false;
    return o;
}

// `panels` panels of 10 buttons each, every button with an icon child, under one canvas.
void BuildHud(Runtime& rt, int panels) {
    GameObject* canvas = rt.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int p = 0; p < panels; ++p) {
        GameObject* panel = rt.CreateGameObject("Panel");
        panel->transform().SetParent(&canvas->transform(), false);
        auto* prt = panel->AddComponent<RectTransform>();
        // Anchors and pivot share one corner, so anchoredPosition is the plain offset of that
        // corner from the parent's. The buttons below do the same, and ten of them at 12 units
        // fill the 120-unit panel exactly.
        prt->anchorMin = prt->anchorMax = prt->pivot = Vector2(0, 0);
        // Ten panels to a row: panel 13 gets column 3 and row 1, so it sits at (360, 60).
        prt->anchoredPosition =
            Vector2(static_cast<float>(p % 10) * 120.0f, static_cast<float>(p / 10) * 60.0f);
        prt->sizeDelta = Vector2(120, 60);
        panel->AddComponent<CanvasGroup>();
        for (int b = 0; b < 10; ++b) {
            GameObject* button = rt.CreateGameObject("Button");
            button->transform().SetParent(&panel->transform(), false);
            auto* brt = button->AddComponent<RectTransform>();
            brt->anchorMin = brt->anchorMax = brt->pivot = Vector2(0, 0);
            brt->anchoredPosition = Vector2(static_cast<float>(b) * 12.0f, 0);
            brt->sizeDelta = Vector2(12, 60);
            button->AddComponent<Image>();
            button->AddComponent<Button>();
            GameObject* icon = rt.CreateGameObject("Icon");
            icon->transform().SetParent(&button->transform(), false);
            icon->AddComponent<RectTransform>()->sizeDelta = Vector2(8, 8);
            icon->AddComponent<Image>();
        }
    }
}

void BM_PointerTapOnHud(benchmark::State& state) {
    Runtime rt(Quiet());
    Runtime::Scope scope(rt);
    BuildHud(rt, static_cast<int>(state.range(0)));
    EventSystem& es = rt.Service<EventSystem>();
    int clicks = 0;
    std::vector<Button*> buttons;
    // Relies on the canvas being the first root, which holds because BuildHud creates it before
    // anything else in this fresh runtime.
    rt.scenes().activeScene().roots.front()->GetComponentsInChildren<Button>(buttons);
    for (Button* b : buttons)
        b->onClick.AddListener([&clicks] { ++clicks; });
    for (auto _ : state) {
        // In the tree's coordinates x 65 and x 66 both fall in button 5 of the first panel (60 to
        // 72), so press, move and release concern one button.
        es.Process(PointerInput{0, PointerPhase::Down, Vector2(65, 30)});
        es.Process(PointerInput{0, PointerPhase::Move, Vector2(66, 31)});
        es.Process(PointerInput{0, PointerPhase::Up, Vector2(66, 31)});
    }
    std::vector<Image*> images;
    rt.scenes().activeScene().roots.front()->GetComponentsInChildren<Image>(images);
    // Two images per button, its own and the icon's, make 20 per panel: 40, 200 and 800 for the
    // three arguments.
    state.counters["graphics"] = static_cast<double>(images.size());
    // Every button has a listener, so this shows whether the timed taps really end in clicks.
    state.counters["clicks/iter"] = static_cast<double>(clicks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointerTapOnHud)->Arg(2)->Arg(10)->Arg(40);

// Issues one rich-text label per row, 12 units apart, so the size of a GUI pass follows the labels
// field.
class LabelWall : public Component {
  public:
    int labels = 0;
    void OnGUI() override {
        for (int i = 0; i < labels; ++i)
            GUI::Label(Rect(10, static_cast<float>(i) * 12.0f, 200, 12), "COVER POINT IN: <b>12</b>");
    }
};

void BM_GuiPassRecord(benchmark::State& state) {
    Runtime rt(Quiet());
    Runtime::Scope scope(rt);
    // The count is set before the first tick, so each timed frame records the full wall.
    rt.CreateGameObject("Wall")->AddComponent<LabelWall>()->labels = static_cast<int>(state.range(0));
    for (auto _ : state)
        rt.Tick(1.0f / 60.0f);
    state.counters["draws"] = static_cast<double>(GuiSystem::Current().draws().size());
}
BENCHMARK(BM_GuiPassRecord)->Arg(10)->Arg(100);

void BM_RichTextParse(benchmark::State& state) {
    // Kept outside the loop so that one vector serves all iterations.
    std::vector<TextRun> runs;
    const std::string text =
        "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: <color=#FF0000>"
        "Timeout</color>";
    for (auto _ : state) {
        RichText::Parse(text, runs);
        // Keeps the compiler from discarding a parse whose result is not otherwise read.
        benchmark::DoNotOptimize(runs.data());
    }
}
BENCHMARK(BM_RichTextParse);

}  // namespace
}  // namespace kora

BENCHMARK_MAIN();
