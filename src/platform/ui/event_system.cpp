/*
 * Turns pointer samples into UI events such as enter, down, drag, click and drop. Once per frame
 * OnBeginFrame lets the source feed samples into a queue and then processes them in order. Each
 * sample updates a per-pointer slot, finds the element under the pointer by walking the registered
 * root canvases, and sends events to handlers there or on its ancestors. The slot remembers what
 * was pressed and dragged, so the closing events reach the objects that got the opening ones.
 * Handlers may destroy objects or feed more input while this runs, which is why references and a
 * second queue are used.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/media/input.h"
#include "platform/media/input_state.h"
#include "platform/media/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_screen.h"

namespace kora {

namespace {

constexpr int kMaxDepth = 64;

// Sibling indices from the root down; deeper than kMaxDepth is cut (never in practice).
int HierarchyPath(const Transform& t, std::array<int, kMaxDepth>& path) {
    // Collected from the object upwards, then reversed below so that index 0 is the root's sibling
    // index.
    std::array<const Transform*, kMaxDepth> chain;
    int n = 0;
    for (const Transform* x = &t; x != nullptr && n < kMaxDepth; x = x->parent())
        chain[n++] = x;
    for (int i = 0; i < n; ++i)
        path[i] = chain[n - 1 - i]->GetSiblingIndex();
    return n;
}

// True when `a` is drawn after (over) `b`: later siblings over earlier ones, children over parents.
bool DrawnAfter(const Transform& a, const Transform& b) {
    std::array<int, kMaxDepth> pa, pb;
    const int na = HierarchyPath(a, pa), nb = HierarchyPath(b, pb);
    for (int i = 0; i < na && i < nb; ++i) {
        // The first difference decides: path {0, 3} is over {0, 2, 5}, because 3 > 2.
        if (pa[i] != pb[i]) return pa[i] > pb[i];
    }
    // One path is a prefix of the other, so the longer one is the descendant and drawn later: {0,
    // 2, 1} is over {0, 2}.
    return na > nb;
}

// An object counts as its own descendant. A null `t` gives false, so a missing hover target shares
// no ancestor with anything.
bool IsSelfOrDescendant(const Transform* t, const Transform* ancestor) {
    for (; t != nullptr; t = t->parent()) {
        if (t == ancestor) return true;
    }
    return false;
}

// The nearest object from `object` up that has an active handler of kind H.
template <class H>
GameObject* FindHandler(GameObject* object) {
    for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            // Disabled components and those about to be destroyed are passed over, and the search
            // goes on upwards. An element without a handler thus leaves the event to its
            // ancestors.
            if (dynamic_cast<H*>(c.get()) != nullptr && c->isActiveAndEnabled() && !c->destroyRequested())
                return &t->gameObject();
        }
    }
    return nullptr;
}

// Calls `fn` on every handler of kind H on `object`; `evenIfHidden` reaches disabled ones too, so that the
// closing half of a pair arrives.
template <class H, class Fn>
void Send(GameObject* object, bool evenIfHidden, Fn&& fn) {
    if (object == nullptr) return;
    // A handler may destroy the object, so the loop checks this reference before each step. It
    // goes by index and rereads the size because handlers may also add or remove components.
    Ref<GameObject> keep(object);
    for (size_t i = 0; keep && i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        auto* h = dynamic_cast<H*>(c);
        if (h == nullptr || c->destroyRequested()) continue;
        if (evenIfHidden || c->isActiveAndEnabled()) fn(*h);
    }
}

}  // namespace

// The default source casts a sample's kind to a phase by number, so reordering one enum alone
// would turn one event into another.
static_assert(static_cast<int>(PointerSample::Kind::Cancel) == static_cast<int>(PointerPhase::Cancel) &&
                  static_cast<int>(PointerSample::Kind::Up) == static_cast<int>(PointerPhase::Up) &&
                  static_cast<int>(PointerSample::Kind::Move) == static_cast<int>(PointerPhase::Move),
              "input samples and pointer phases share their order");

EventSystem::EventSystem() : runtime_(Runtime::Get()) {
    // Registers for the per-frame callbacks; the destructor undoes it.
    runtime_.AddSystem(this);
    // By default the pointers come from the runtime's input model (fingers by id, the mouse as -1), laid out
    // on its screen; tests and presenters may replace the source.
    source_ = [samples = std::vector<PointerSample>{}](EventSystem& es) mutable {
        // The screen size is set before any sample is fed, so hit tests in this frame use the
        // current size.
        UiScreen::Current().SetSize(static_cast<float>(Screen::width()),
                                    static_cast<float>(Screen::height()));
        // The vector lives in the lambda and is only cleared, so its memory is reused from frame
        // to frame.
        samples.clear();
        Input::state().GetPointerSamples(samples);
        for (const PointerSample& s : samples) {
            es.Feed({s.pointerId, static_cast<PointerPhase>(s.kind), s.position});
        }
    };
}

EventSystem::~EventSystem() {
    runtime_.RemoveSystem(this);
}

EventSystem& EventSystem::Current() {
    return Runtime::Get().Service<EventSystem>();
}

void EventSystem::Register(Canvas* canvas) {
    Ref<Canvas> ref(canvas);
    // Registering a canvas twice keeps one entry, so it is not walked twice per raycast.
    if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end()) canvases_.push_back(ref);
}

void EventSystem::Unregister(Canvas* canvas) {
    // Also drops entries whose canvas no longer exists.
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

// Classifies a component by its dynamic type and remembers the answer, so the dynamic_casts run
// once per type rather than once per component in every walk. The kind depends on the type alone,
// so entries never go stale.
EventSystem::Kind EventSystem::KindOf(const Component& c) const {
    const std::type_info* type = &typeid(c);
    for (const auto& [t, kind] : kinds_) {
        if (t == type) return kind;
    }
    Kind kind = Kind::Other;
    // The first match wins, so a type that fitted two kinds would get the earlier one.
    if (dynamic_cast<const RectTransform*>(&c) != nullptr)
        kind = Kind::Rect;
    else if (dynamic_cast<const Graphic*>(&c) != nullptr)
        kind = Kind::Graphic;
    else if (dynamic_cast<const CanvasGroup*>(&c) != nullptr)
        kind = Kind::Group;
    else if (dynamic_cast<const Canvas*>(&c) != nullptr)
        kind = Kind::Canvas;
    kinds_.emplace_back(type, kind);
    return kind;
}

// Input and result of one canvas walk. `best` is overwritten by each later hit, so at the end it
// is the topmost one.
struct EventSystem::Walk {
    Vector2 point;
    Rect screen;
    const Graphic* best = nullptr;
    bool bestInteractable = false;
};

// One pass down a canvas tree: each rectangle is placed once from its parent's, groups combine on the way
// down, and inactive or disabled-canvas subtrees are skipped whole. Later in the walk is drawn on top.
void EventSystem::HitWalk(const Transform& t, const Rect& parentRect, const CanvasGroupState& parentGroup,
                          bool isRoot, Walk& walk) const {
    const GameObject& go = t.gameObject();
    if (!go.activeInHierarchy() || go.destroyRequested()) return;  // destroyed objects linger to frame end
    const RectTransform* rt = nullptr;
    const Graphic* graphic = nullptr;
    CanvasGroupState own;
    bool ignoreParents = false;
    for (const auto& c : go.components()) {
        if (c->destroyRequested()) continue;
        const Component* raw = c.get();
        switch (KindOf(*raw)) {
            case Kind::Rect:
                rt = static_cast<const RectTransform*>(raw);
                break;
            case Kind::Graphic:
                // Only the first enabled graphic on an object is tested for hits.
                if (graphic == nullptr && raw->enabled()) graphic = static_cast<const Graphic*>(raw);
                break;
            case Kind::Group: {
                const auto* group = static_cast<const CanvasGroup*>(raw);
                // A disabled group has no effect, and its ignoreParentGroups flag is not read
                // either. This leaves the switch, not the loop.
                if (!group->enabled()) break;
                own.alpha *= group->alpha;
                own.interactable = own.interactable && group->interactable;
                own.blocksRaycasts = own.blocksRaycasts && group->blocksRaycasts;
                ignoreParents = ignoreParents || group->ignoreParentGroups;
                break;
            }
            case Kind::Canvas:
                // Returns from the whole function, so neither this object nor its children can be
                // hit.
                if (!raw->enabled()) return;
                break;
            case Kind::Other:
                break;
        }
    }
    // The object's own groups are combined first and the parents' state is added only if none of
    // them ignores it. Own alpha 0.5 under a parent state of 0.5 gives 0.25, or stays 0.5 when
    // parents are ignored.
    CanvasGroupState state = own;
    if (!ignoreParents) {
        state.alpha *= parentGroup.alpha;
        state.interactable = state.interactable && parentGroup.interactable;
        state.blocksRaycasts = state.blocksRaycasts && parentGroup.blocksRaycasts;
    }
    // Matches RectTransform::worldRect: a root canvas is the screen, and children of an object without a
    // rectangle are laid out on the screen.
    const Rect rect = isRoot ? walk.screen : (rt != nullptr ? rt->layout().Place(parentRect) : walk.screen);
    if (graphic != nullptr && rt != nullptr && graphic->raycastTarget && state.blocksRaycasts &&
        rect.Contains(walk.point)) {
        // Children and later siblings come after this, so they replace it when they are hit too.
        // An element that is not interactable is also recorded and so covers what lies beneath it.
        walk.best = graphic;
        walk.bestInteractable = state.interactable;
    }
    const Rect childParent = (rt != nullptr || isRoot) ? rect : walk.screen;
    // Children are visited even when this rectangle missed, so a child that sticks out of its
    // parent can still be hit.
    for (const Transform* child : t.children())
        HitWalk(*child, childParent, state, false, walk);
}

// Finds the topmost graphic under a point across all root canvases. `interactable` is optional and
// is set to false when nothing is hit.
GameObject* EventSystem::Raycast(Vector2 point, bool* interactable) const {
    const Canvas* bestCanvas = nullptr;
    const Graphic* best = nullptr;
    bool bestInteractable = false;
    for (const Ref<Canvas>& ref : canvases_) {
        const Canvas* canvas = ref.get();
        // Nested canvases are skipped because the walk from their root already covers them.
        if (canvas == nullptr || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        // A canvas is walked only if it lies above the best hit so far: a higher sortingOrder
        // wins, and with equal orders the one drawn later.
        if (bestCanvas != nullptr && (canvas->sortingOrder < bestCanvas->sortingOrder ||
                                      (canvas->sortingOrder == bestCanvas->sortingOrder &&
                                       !DrawnAfter(canvas->transform(), bestCanvas->transform()))))
            continue;
        Walk walk;
        walk.point = point;
        walk.screen = runtime_.Service<UiScreen>().rect();
        HitWalk(canvas->transform(), walk.screen, CanvasGroupState{}, true, walk);
        // A canvas with no hit does not become the best, so a higher but empty spot lets the
        // pointer through to the canvas below.
        if (walk.best == nullptr) continue;
        bestCanvas = canvas;
        best = walk.best;
        bestInteractable = walk.bestInteractable;
    }
    if (interactable != nullptr) *interactable = bestInteractable;
    return best != nullptr ? &best->gameObject() : nullptr;
}

// The object that may receive events. A hit that is not interactable gives null rather than the
// element behind it, so it still blocks the pointer.
GameObject* EventSystem::EventTarget(Vector2 position) const {
    bool interactable = false;
    GameObject* hit = Raycast(position, &interactable);
    return interactable ? hit : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const Pointer* p = Find(pointerId);
    // Uses Raycast and not EventTarget, so an element that is not interactable counts as well.
    return p != nullptr && Raycast(p->position) != nullptr;
}

GameObject* EventSystem::pressedObject(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p != nullptr && p->pressed ? p->press.get() : nullptr;
}

GameObject* EventSystem::hoveredObject(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p != nullptr ? p->hovered.get() : nullptr;
}

bool EventSystem::IsPointerPressed(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p != nullptr && p->pressed;
}

EventSystem::Pointer* EventSystem::Find(int id) {
    for (Pointer& p : pointers_) {
        // Freed slots keep their old id, so `used` must be checked too.
        if (p.used && p.id == id) return &p;
    }
    return nullptr;
}

const EventSystem::Pointer* EventSystem::Find(int id) const {
    for (const Pointer& p : pointers_) {
        if (p.used && p.id == id) return &p;
    }
    return nullptr;
}

// Returns the pointer's slot, taking a free one for a new id. Null when every slot is taken, in
// which case the caller drops the sample.
EventSystem::Pointer* EventSystem::Acquire(int id) {
    if (Pointer* p = Find(id)) return p;
    for (Pointer& p : pointers_) {
        if (!p.used) {
            // Resets the whole slot so that nothing of its previous pointer remains.
            p = Pointer{};
            p.used = true;
            p.id = id;
            return &p;
        }
    }
    Debug::LogWarning(Format("Event system: more than {0} pointers, pointer {1} ignored", kMaxPointers, id));
    return nullptr;
}

// Builds a snapshot of the slot at this moment. Later changes to the slot do not reach it, so
// callers build a new one after changing state.
PointerEventData EventSystem::Data(const Pointer& p, Vector2 delta, GameObject* current) const {
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    e.dragging = p.dragging;
    e.pointerEnter = p.hovered;
    e.pointerPress = p.press;
    e.pointerDrag = p.drag;
    e.pointerCurrent = current;
    return e;
}

// Only queues the sample; no handler runs before the next OnBeginFrame.
void EventSystem::Feed(const PointerInput& input) {
    queue_.push_back(input);
}

void EventSystem::OnBeginFrame() {
    if (source_) source_(*this);
    if (queue_.empty()) return;
    // Swapping keeps the loop valid when a handler calls Feed: the new sample lands in queue_ and
    // waits for the next frame.
    processing_.swap(queue_);
    for (const PointerInput& input : processing_)
        Process(input);
    processing_.clear();
}

void EventSystem::Process(const PointerInput& input) {
    // Handlers run here; an object one of them destroys outside a frame stays until the handler returned.
    Runtime::HookScope hooks(Runtime::Get());
    if (input.phase == PointerPhase::Up || input.phase == PointerPhase::Cancel) {
        // An up or cancel for an unknown pointer is ignored and does not take a slot.
        if (Pointer* p = Find(input.pointerId))
            Release(*p, input.position, input.phase == PointerPhase::Cancel);
        return;
    }
    Pointer* p = Acquire(input.pointerId);
    if (p == nullptr) return;
    if (input.phase == PointerPhase::Down)
        Down(*p, input.position);
    else
        Move(*p, input.position);
}

// Moves a pointer's hover to `target`, which may be null. Going from one child to its sibling
// exits the first and enters the second, while their common parent gets neither event.
void EventSystem::SetHover(Pointer& p, GameObject* target, Vector2 delta) {
    GameObject* old = p.hovered.get();
    if (old == target) return;
    const Transform* oldT = old != nullptr ? &old->transform() : nullptr;
    const Transform* newT = target != nullptr ? &target->transform() : nullptr;
    // Stored before any handler runs, so the event data and hoveredObject already show the new
    // target.
    p.hovered = target;
    // Exit the old chain up to the first object shared with the new one, then enter the new chain.
    for (const Transform* t = oldT; t != nullptr; t = t->parent()) {
        // Going from a child to its own parent stops here after the child's exit, since the
        // pointer is still over the parent.
        if (IsSelfOrDescendant(newT, t)) break;
        PointerEventData e = Data(p, delta, target);
        // Exits also reach disabled handlers, so one that saw the enter is not left hovered.
        // Enters below go to active ones only.
        Send<PointerExitHandler>(&t->gameObject(), true, [&](PointerExitHandler& h) { h.OnPointerExit(e); });
    }
    for (const Transform* t = newT; t != nullptr; t = t->parent()) {
        if (IsSelfOrDescendant(oldT, t)) break;
        PointerEventData e = Data(p, delta, target);
        Send<PointerEnterHandler>(&t->gameObject(), false,
                                  [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
}

void EventSystem::Down(Pointer& p, Vector2 position) {
    if (p.pressed) {  // a second down without an up: the first press is cancelled
        const int id = p.id;
        Release(p, p.position, true);
        // The cancelled release freed the slot, so it is claimed again for the same pointer.
        p.used = true;
        p.id = id;
    }
    const Vector2 delta = position - p.position;
    p.position = position;
    GameObject* target = EventTarget(position);
    // Hover is brought up to date first, so a finger's enter comes before its down.
    SetHover(p, target, delta);
    p.pressed = true;
    p.dragging = false;
    p.pressPosition = position;
    GameObject* down = FindHandler<PointerDownHandler>(target);
    GameObject* click = FindHandler<PointerClickHandler>(target);
    // Without a down handler the click handler counts as the pressed object, so a plain button is
    // still reported by pressedObject.
    p.press = down != nullptr ? down : click;
    p.click = click;
    // Found at press time and kept until release, so the drag stays with this object when the
    // pointer moves off it.
    p.drag = FindHandler<DragHandler>(target);
    // Taken after the slot is filled in, so the handler sees the complete press.
    PointerEventData e = Data(p, delta, target);
    Send<PointerDownHandler>(down, false, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::Move(Pointer& p, Vector2 position) {
    const Vector2 delta = position - p.position;
    p.position = position;
    GameObject* target = EventTarget(position);
    SetHover(p, target, delta);
    GameObject* drag = p.drag.get();
    // Hover follows every move, but a drag needs a press on a drag handler that is still active.
    if (!p.pressed || drag == nullptr || !drag->activeInHierarchy()) return;
    // Measured from where the press began, not from the last move. With a dragThreshold of 10, two
    // moves of 6 in one direction start the drag on the second.
    if (!p.dragging && Vector2::Distance(position, p.pressPosition) >= dragThreshold) {
        p.dragging = true;
        PointerEventData e = Data(p, delta, target);
        Send<BeginDragHandler>(drag, false, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
    }
    // The move that begins the drag also sends the first OnDrag, after OnBeginDrag. A move without
    // displacement sends none.
    if (p.dragging && delta != Vector2::zero) {
        PointerEventData e = Data(p, delta, target);
        Send<DragHandler>(drag, false, [&](DragHandler& h) { h.OnDrag(e); });
    }
}

// Ends a press in a fixed order: up, click, drop, end of drag, then hover. Cancelling skips click
// and drop but still sends up and end of drag, so both pairs are closed.
void EventSystem::Release(Pointer& p, Vector2 position, bool cancelled) {
    const Vector2 delta = position - p.position;
    p.position = position;
    GameObject* target = cancelled ? nullptr : EventTarget(position);
    if (p.pressed) {
        PointerEventData e = Data(p, delta, target);
        Send<PointerUpHandler>(p.press.get(), true, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        GameObject* click = p.click.get();
        // A click needs the release to resolve to the same click handler as the press. Pressing a
        // button's label and releasing on its background therefore still clicks. Dragging in
        // between does not prevent it.
        if (!cancelled && click != nullptr && click->activeInHierarchy() &&
            FindHandler<PointerClickHandler>(target) == click) {
            e.clickCount = 1;
            Send<PointerClickHandler>(click, false, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
        }
        if (p.dragging) {
            if (!cancelled) {
                // The drop goes to the handler under the pointer, and the end of the drag to the
                // object being dragged.
                Send<DropHandler>(FindHandler<DropHandler>(target), false,
                                  [&](DropHandler& h) { h.OnDrop(e); });
            }
            Send<EndDragHandler>(p.drag.get(), true, [&](EndDragHandler& h) { h.OnEndDrag(e); });
        }
        // Cleared only after the handlers ran, so during them IsPointerPressed still returns true.
        p.pressed = false;
        p.dragging = false;
        p.press.reset();
        p.click.reset();
        p.drag.reset();
    }
    // A lifted finger leaves; a mouse stays where it is.
    if (p.id >= 0 || cancelled) {
        SetHover(p, nullptr, delta);
        // Frees the slot for another pointer. Finger ids are 0 or more, so each lifted finger
        // gives its slot back.
        p.used = false;
    } else {
        // Pointers with a negative id, such as the mouse, keep their slot and go on hovering over
        // what lies beneath them.
        SetHover(p, target, delta);
    }
}

}  // namespace kora
