#include "platform/ui/canvas.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/event_system.h"

namespace kora {

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>() != nullptr) return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
}

void Canvas::OnEnable() {
    runtime().Service<EventSystem>().Register(this);
}

void Canvas::OnDisable() {
    if (auto* events = runtime().FindService<EventSystem>()) events->Unregister(this);
}

KORA_COMPONENT(Canvas) {
    d.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace kora
