#include "weapons/decal_destroyer.h"

#include "core/object_pooling.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"

namespace kora {

KORA_COMPONENT(DecalDestroyer) {
    d.Field("Pooled", &DecalDestroyer::Pooled);
    d.Field("lifeTime", &DecalDestroyer::lifeTime);
}

void DecalDestroyer::OnEnable() {
    // Taken again before its end: the new placement gets a whole life.
    CancelInvoke("EndDecal");
    Invoke("EndDecal", lifeTime, [this] {
        if (!Pooled) {
            Destroy(&gameObject());
            return;
        }
        if (gx_ObjectPooling* pool = gx_ObjectPooling::Instance())
            transform().SetParent(&pool->transform(), true);
        gameObject().SetActive(false);
    });
}

}  // namespace kora
