/*
 * Drives simulated pointers through a real EventSystem and records what the UI elements receive. A
 * test builds elements under the canvas, feeds pointer phases in with Pointer or Tap, and compares
 * the text from journal() with the expected sequence. The recorders of a runtime write to one
 * PointerJournal service, so the order of events across different elements is kept. ClearJournal
 * separates the steps of a longer test.
 */
#pragma once
// A runtime with a screen-space canvas, helpers that place elements at screen rectangles, and a component
// that journals the pointer events it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace kora::test {

struct PointerJournal {
    std::vector<std::string> lines;
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

// Implements the whole set of pointer and drag handlers, so an event that arrives unexpectedly
// shows up in the journal too. lastDelta keeps just the latest drag step, since the journal text
// carries no positions.
class PointerRecorder : public Component,
                        public PointerEnterHandler,
                        public PointerExitHandler,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler,
                        public BeginDragHandler,
                        public DragHandler,
                        public EndDragHandler {
  public:
    void OnPointerEnter(const PointerEventData& e) override { Log("enter", e); }
    void OnPointerExit(const PointerEventData& e) override { Log("exit", e); }
    void OnPointerDown(const PointerEventData& e) override { Log("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Log("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Log("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Log("begin", e); }
    void OnDrag(const PointerEventData& e) override {
        Log("drag", e);
        lastDelta = e.delta;
    }
    void OnEndDrag(const PointerEventData& e) override { Log("end", e); }
    Vector2 lastDelta;

  private:
    // An entry reads name.event#pointer, such as "Pad.down#1"; elements in one test need distinct
    // names to be told apart.
    void Log(const char* what, const PointerEventData& e) {
        runtime().Service<PointerJournal>().lines.push_back(name() + "." + what + "#" +
                                                            std::to_string(e.pointerId));
    }
};

class UiTest : public ::testing::Test {
  protected:
    // Static, because it supplies the initialiser of rt while the fixture is still being
    // constructed.
    static RuntimeOptions Options() {
        RuntimeOptions o;
        o.consoleLog = false;
        return o;
    }

    UiTest() {
        canvasObject = rt.CreateGameObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // An element whose rectangle is `r` in screen pixels (given a parent laid out at the screen origin).
    GameObject* Element(const std::string& name, const Rect& r, GameObject* parent = nullptr) {
        GameObject* go = rt.CreateGameObject(name);
        go->transform().SetParent(&(parent != nullptr ? parent : canvasObject)->transform(), false);
        auto* rt2 = go->AddComponent<RectTransform>();
        rt2->anchorMin = rt2->anchorMax = rt2->pivot = Vector2(0, 0);
        // Anchors and pivot are zero, so the position is an offset from the parent's lower-left
        // corner: x = 120 under a parent at 100 becomes 20. A given parent must already have a
        // RectTransform, and moving it later moves the child off `r`.
        Rect origin = parent != nullptr ? parent->GetComponent<RectTransform>()->worldRect() : Rect();
        rt2->anchoredPosition = Vector2(r.x - origin.x, r.y - origin.y);
        rt2->sizeDelta = Vector2(r.width, r.height);
        go->AddComponent<Image>();
        return go;
    }
    GameObject* Recorded(const std::string& name, const Rect& r, GameObject* parent = nullptr) {
        GameObject* go = Element(name, r, parent);
        go->AddComponent<PointerRecorder>();
        return go;
    }

    void Pointer(int id, PointerPhase phase, Vector2 at) { events().Process(PointerInput{id, phase, at}); }
    // Press and release at the same point, with no phase between them that could start a drag.
    void Tap(int id, Vector2 at) {
        Pointer(id, PointerPhase::Down, at);
        Pointer(id, PointerPhase::Up, at);
    }
    EventSystem& events() { return rt.Service<EventSystem>(); }
    std::string journal() { return rt.Service<PointerJournal>().Joined(); }
    void ClearJournal() { rt.Service<PointerJournal>().lines.clear(); }

    // The order matters: scope refers to rt, so it is declared after it and destroyed before it.
    // Both are ready before the constructor body creates the canvas.
    Runtime rt{Options()};
    Runtime::Scope scope{rt};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace kora::test
