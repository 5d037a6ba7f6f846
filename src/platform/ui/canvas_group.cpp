/*
 * Computes the effective group state of an object by walking from it up to the root. Nothing is
 * cached, so changes to a group show at the next call.
 */
#include "platform/ui/canvas_group.h"

#include <vector>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace kora {

CanvasGroupState CanvasGroup::Resolve(const GameObject& object) {
    CanvasGroupState s;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject().components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            // An ignored group contributes nothing, not even its ignoreParentGroups flag.
            if (g == nullptr || !g->enabled() || g->destroyRequested()) continue;
            // Alphas of 0.5 on the object and 0.5 on its parent give 0.25.
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            // Only noted here, so other groups on the same object still count before the walk
            // ends.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return s;
}

KORA_COMPONENT(CanvasGroup) {
    d.Field("alpha", &CanvasGroup::alpha);
    d.Field("interactable", &CanvasGroup::interactable);
    d.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    d.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace kora
