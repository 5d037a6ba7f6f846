/*
 * Operates the user interface by object paths such as "Menu/Panel/[2]". Resolve turns a path into
 * an object and Unusable tells why a pointer could not reach it; Tap, Type, Pick and SlideTo build
 * on these and leave the reason of a failure in error_. TextOf and FindRow read labels, while
 * FindButton and PathOf go the other way, from a button's method to a path for Resolve. Resolve
 * and the methods that call it first open a Runtime::Scope on runtime_.
 */
#include "support/lobby_driver.h"

#include <charconv>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace kora {

namespace {

// Empty parts are dropped: "/A//B/" gives A and B, and an empty path gives no parts. The results
// are views into the caller's characters, which have to outlive them.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

Transform* Child(Transform& parent, std::string_view part) {
    if (part.size() > 2 && part.front() == '[' && part.back() == ']') {
        // "[2]" means the child at index 2. from_chars leaves the -1 untouched when there is no
        // leading number or it does not fit an int, so "[x]" finds nothing.
        int index = -1;
        const auto digits = part.substr(1, part.size() - 2);
        std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (index < 0 || index >= parent.childCount()) return nullptr;
        return parent.GetChild(index);
    }
    // The first live child of the name wins, and PathOf relies on this order. Objects about to be
    // destroyed are passed over, since their replacement may already stand beside them under the
    // same name.
    for (Transform* child : parent.children())
        if (child->gameObject().name() == part && !child->gameObject().destroyRequested()) return child;
    return nullptr;
}

// An empty path returns the starting object itself; this is how a path that names only a root
// resolves.
GameObject* Below(GameObject* from, std::string_view path) {
    if (from == nullptr) return nullptr;
    Transform* t = &from->transform();
    for (std::string_view part : Split(path)) {
        t = Child(*t, part);
        if (t == nullptr) return nullptr;
    }
    return &t->gameObject();
}

// Climbs from the hit object to the root, so a hit on a button's label counts as a hit on the
// button.
bool IsAtOrBelow(const GameObject* hit, const GameObject* control) {
    for (const Transform* t = &hit->transform(); t != nullptr; t = t->parent())
        if (&t->gameObject() == control) return true;
    return false;
}

Text* FirstText(GameObject* go) {
    if (go == nullptr) return nullptr;
    if (Text* t = go->GetComponent<Text>()) return t;
    return go->GetComponentInChildren<Text>(true);
}

bool CallsMethod(const Button& button, std::string_view method, std::optional<int> intArgument) {
    for (const PersistentCall& call : button.onClick.persistent) {
        if (call.method != method) continue;
        // With a number given, the call must also be in Int mode; an equal intArgument on a call
        // of another mode does not count.
        if (!intArgument || (call.mode == PersistentCallMode::Int && call.intArgument == *intArgument))
            return true;
    }
    return false;
}

// Depth first, the object before its children. An object about to be destroyed rules out
// everything below it too.
GameObject* FindButtonBelow(GameObject& go, std::string_view method, std::optional<int> intArgument) {
    if (go.destroyRequested()) return nullptr;
    if (const Button* button = go.GetComponent<Button>();
        button != nullptr && CallsMethod(*button, method, intArgument))
        return &go;
    for (Transform* child : go.transform().children())
        if (GameObject* found = FindButtonBelow(child->gameObject(), method, intArgument)) return found;
    return nullptr;
}

}  // namespace

GameObject* LobbyDriver::Resolve(std::string_view path) const {
    Runtime::Scope scope(runtime_);
    const auto parts = Split(path);
    if (parts.empty()) return nullptr;
    SceneSystem& scenes = runtime_.scenes();
    for (Scene* scene : {&scenes.activeScene(), &scenes.dontDestroyScene()}) {
        for (GameObject* root : scene->roots) {
            if (root == nullptr || root->destroyRequested() || root->name() != parts.front()) continue;
            // Cuts off the root name and its slash: "Menu/Play" is cut at 5 and leaves "Play". For
            // "Menu" alone the limit holds the cut at 4, because substr throws beyond the end. The
            // offset counts from the start of the path, so no slash may stand before the root
            // name.
            const std::string_view rest = path.substr(std::min(path.size(), parts.front().size() + 1));
            // Roots can share a name, so a failed search below one goes on with the next.
            if (GameObject* found = Below(root, rest)) return found;
        }
    }
    return nullptr;
}

// Returns the reason as text, or an empty string when the control can be used. The order matters:
// each test needs what the earlier ones established, and the raycast comes last because it needs
// the rectangle.
std::string LobbyDriver::Unusable(std::string_view path) const {
    Runtime::Scope scope(runtime_);
    const std::string name(path);
    GameObject* control = Resolve(path);
    if (control == nullptr) return "no control at " + name;
    if (!control->activeInHierarchy()) return name + " is hidden";
    auto* rect = control->GetComponent<RectTransform>();
    if (rect == nullptr) return name + " has no rectangle to tap";
    if (auto* selectable = control->GetComponent<Selectable>();
        selectable != nullptr && !selectable->IsInteractable())
        return name + " is not interactable";
    const Rect r = rect->worldRect();
    const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    // This is the same point that Tap presses, so an accepted control is one that the press
    // reaches, directly or through a child.
    GameObject* hit = runtime_.Service<EventSystem>().Raycast(centre);
    if (hit == nullptr) return name + " does not catch the pointer at its centre";
    if (!IsAtOrBelow(hit, control)) return name + " is covered by " + hit->name();
    return {};
}

bool LobbyDriver::Tap(std::string_view path) {
    Runtime::Scope scope(runtime_);
    if (std::string why = Unusable(path); !why.empty()) return Fail(std::move(why));
    // Unusable has just shown that the object and its rectangle exist, so the chain needs no null
    // tests.
    const Rect r = Resolve(path)->GetComponent<RectTransform>()->worldRect();
    const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    EventSystem& events = runtime_.Service<EventSystem>();
    events.Process(PointerInput{0, PointerPhase::Down, centre});
    events.Process(PointerInput{0, PointerPhase::Up, centre});
    return true;
}

bool LobbyDriver::Type(std::string_view path, std::string_view text) {
    Runtime::Scope scope(runtime_);
    if (!Tap(path)) return false;
    auto* field = Resolve(path)->GetComponent<InputField>();
    if (field == nullptr) return Fail(std::string(path) + " is not a text field");
    // The focus has to come from the tap itself, as it would for a player; text is not forced into
    // a field that did not take it.
    if (!field->isFocused()) return Fail(std::string(path) + " did not take the focus");
    // The old text goes first, or the new one would be added to it. The loop relies on each
    // Backspace shortening the text.
    while (!field->text.empty())
        field->Backspace();
    field->Type(text);
    field->Submit();
    return true;
}

bool LobbyDriver::Pick(std::string_view path, int index) {
    Runtime::Scope scope(runtime_);
    auto* dropdown = Resolve(path) != nullptr ? Resolve(path)->GetComponent<Dropdown>() : nullptr;
    if (dropdown == nullptr) return Fail(std::string(path) + " is not a drop-down");
    // An open list is not tapped again, as that could close it; Tap's tests therefore run only for
    // a closed one.
    if (!dropdown->isExpanded() && !Tap(path)) return false;
    if (!dropdown->Select(index)) return Fail(std::string(path) + " has no option " + std::to_string(index));
    return true;
}

bool LobbyDriver::SlideTo(std::string_view path, float value) {
    Runtime::Scope scope(runtime_);
    if (std::string why = Unusable(path); !why.empty()) return Fail(std::move(why));
    GameObject* go = Resolve(path);
    auto* slider = go->GetComponent<Slider>();
    if (slider == nullptr) return Fail(std::string(path) + " is not a slider");
    const Rect r = go->GetComponent<RectTransform>()->worldRect();
    const float span = slider->maxValue - slider->minValue;
    // For a range of 0 to 10, the value 2.5 gives t = 0.25; on a left-to-right slider 200 wide at
    // x = 100 the press lands at x = 150. An empty range gives 0. The value has to lie within the
    // range, since 12 would give 1.2, a point outside the rectangle.
    float t = span != 0 ? (value - slider->minValue) / span : 0;
    // In these two directions the minimum lies at the far end of the rectangle, so 0.25 becomes
    // 0.75.
    if (slider->direction == Slider::Direction::RightToLeft ||
        slider->direction == Slider::Direction::TopToBottom)
        t = 1 - t;
    const bool horizontal = slider->direction == Slider::Direction::LeftToRight ||
                            slider->direction == Slider::Direction::RightToLeft;
    const Vector2 at = horizontal ? Vector2(r.x + t * r.width, r.y + r.height / 2)
                                  : Vector2(r.x + r.width / 2, r.y + t * r.height);
    EventSystem& events = runtime_.Service<EventSystem>();
    events.Process(PointerInput{0, PointerPhase::Down, at});
    events.Process(PointerInput{0, PointerPhase::Up, at});
    return true;
}

// An empty result can mean a missing object, an object without text or a text that is empty.
std::string LobbyDriver::TextOf(std::string_view path) const {
    Runtime::Scope scope(runtime_);
    Text* t = FirstText(Resolve(path));
    return t != nullptr ? t->text : std::string();
}

// The result is the child index, with rows about to be destroyed counted but not matched, so it
// can go straight into a path as "[i]". The label has to equal the text exactly; -1 means no such
// row or no list.
int LobbyDriver::FindRow(std::string_view listPath, std::string_view labelPath, std::string_view text) const {
    Runtime::Scope scope(runtime_);
    GameObject* list = Resolve(listPath);
    if (list == nullptr) return -1;
    for (int i = 0; i < list->transform().childCount(); ++i) {
        GameObject* row = &list->transform().GetChild(i)->gameObject();
        if (row->destroyRequested()) continue;
        Text* label = FirstText(Below(row, labelPath));
        if (label != nullptr && label->text == text) return i;
    }
    return -1;
}

// Goes through the scenes in the same order as Resolve. Hidden buttons are found as well, so a
// returned path may still be refused by Tap.
std::string LobbyDriver::FindButton(std::string_view method, std::optional<int> intArgument) const {
    Runtime::Scope scope(runtime_);
    SceneSystem& scenes = runtime_.scenes();
    for (Scene* scene : {&scenes.activeScene(), &scenes.dontDestroyScene()}) {
        for (GameObject* root : scene->roots) {
            if (root == nullptr) continue;
            if (GameObject* found = FindButtonBelow(*root, method, intArgument)) return PathOf(*found);
        }
    }
    return {};
}

// Builds the path from the object up to its root, putting each part in front. If the list "List"
// has two live children named "Row" and the second is at index 3, that one becomes "List/[3]".
std::string LobbyDriver::PathOf(const GameObject& go) const {
    std::string path;
    for (const Transform* t = &go.transform(); t != nullptr; t = t->parent()) {
        std::string part = t->gameObject().name();
        if (const Transform* parent = t->parent()) {
            // Resolve takes the first live child of a name; a later namesake is addressed by its index.
            for (int i = 0; i < parent->childCount(); ++i) {
                const Transform* sibling = parent->GetChild(i);
                // Only siblings before this one matter, because Child stops at the first match; a
                // namesake further on cannot hide it.
                if (sibling == t) break;
                if (sibling->gameObject().name() == part && !sibling->gameObject().destroyRequested()) {
                    // The index counts all children, those about to be destroyed included, just as
                    // Child does when it reads "[k]".
                    for (int k = 0; k < parent->childCount(); ++k)
                        if (parent->GetChild(k) == t) part = "[" + std::to_string(k) + "]";
                    break;
                }
            }
        }
        path = path.empty() ? part : part + "/" + path;
    }
    return path;
}

// Returns false so that a caller can store the reason and leave in one statement. A later success
// does not clear the stored message.
bool LobbyDriver::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

}  // namespace kora
