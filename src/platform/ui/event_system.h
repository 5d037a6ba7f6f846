#pragma once
// Routes pointers to UI elements, per runtime. Every frame it takes the pointer samples fed since the last
// frame, hit-tests the drawn rectangles (top canvas first, later siblings over earlier ones) and raises
// enter/exit, down, drag, up and click on the element under the pointer or its nearest ancestor that handles
// the event. Pointer ids are tracked separately, so two fingers can hold two controls.
//
// Rules: inactive objects, disabled components and disabled canvases are not hit; canvas groups act as
// described in canvas_group.h. The element that took a press always gets the matching up (and the end of its
// drag, and its exit) even when it was hidden or disabled meanwhile, so press/release pairs never leak; a
// click needs the element active and under the pointer at release. Cancelled pointers release without click.

#include <array>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/runtime_system.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/pointer_input.h"

namespace kora {

class GameObject;
class Canvas;
class Component;
class Transform;
struct CanvasGroupState;
class Runtime;

class EventSystem : public RuntimeSystem {
  public:
    static constexpr int kMaxPointers = 16;

    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    static EventSystem& Current();

    // Distance in pixels a pressed pointer moves before drags begin.
    float dragThreshold = 5.0f;

    // Queued for the start of the next frame, in order.
    void Feed(const PointerInput& input);
    // Called at the start of every frame, before the queued samples are routed: the input model's glue
    // feeds its touches (finger ids) and mouse button (id -1) from here.
    void SetPointerSource(std::function<void(EventSystem&)> source) { source_ = std::move(source); }
    // Routed at once.
    void Process(const PointerInput& input);

    // The top element that catches a pointer at the point (null: none); `interactable` tells whether it
    // would receive events.
    GameObject* Raycast(Vector2 screenPoint, bool* interactable = nullptr) const;
    bool IsPointerOverGameObject(int pointerId) const;
    GameObject* pressedObject(int pointerId) const;
    GameObject* hoveredObject(int pointerId) const;
    bool IsPointerPressed(int pointerId) const;

    // Canvases announce themselves while enabled; hit tests walk the trees of the root ones.
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

    void OnBeginFrame() override;
    int SystemOrder() const override { return 100; }  // after the input model's own frame start

  private:
    struct Pointer {
        bool used = false;
        int id = 0;
        bool pressed = false;
        bool dragging = false;
        Vector2 position;
        Vector2 pressPosition;
        Ref<GameObject> hovered;
        Ref<GameObject> press;
        Ref<GameObject> click;
        Ref<GameObject> drag;
    };

    struct Walk;
    enum class Kind : uint8_t { Other, Rect, Graphic, Group, Canvas };
    Kind KindOf(const Component& c) const;
    void HitWalk(const Transform& t, const Rect& parentRect, const CanvasGroupState& parentGroup, bool isRoot,
                 Walk& walk) const;
    Pointer* Find(int id);
    const Pointer* Find(int id) const;
    Pointer* Acquire(int id);
    GameObject* EventTarget(Vector2 position) const;
    PointerEventData Data(const Pointer& p, Vector2 delta, GameObject* current) const;
    void Down(Pointer& p, Vector2 position);
    void Move(Pointer& p, Vector2 position);
    void Release(Pointer& p, Vector2 position, bool cancelled);
    void SetHover(Pointer& p, GameObject* target, Vector2 delta);

    Runtime& runtime_;
    std::vector<Ref<Canvas>> canvases_;
    // What each component type is to the hit test, decided once per type: casting every component of every
    // node on each pointer sample would dominate the walk.
    mutable std::vector<std::pair<const std::type_info*, Kind>> kinds_;
    std::vector<PointerInput> queue_;
    std::vector<PointerInput> processing_;
    std::function<void(EventSystem&)> source_;
    std::array<Pointer, kMaxPointers> pointers_{};
};

}  // namespace kora
