/*
 * Waits, lowers the group's alpha by each frame's delta time, then destroys the entry.
 */
#include "hud/fade_out.h"

#include "platform/engine/engine.h"

namespace kora {

Sequence ShowThenFadeOut(GameObject& entry, Ref<CanvasGroup> group, float showTime) {
    co_await WaitForSeconds(showTime);
    for (;;) {
        // Fetched again after each wait, as the group may be gone by then.
        CanvasGroup* alpha = group.get();
        if (alpha == nullptr) break;
        alpha->alpha -= Time::deltaTime();
        if (alpha->alpha <= 0) break;
        co_await NextFrame{};
    }
    Destroy(&entry);
}

}  // namespace kora
