/*
 * Exposes the category field m_Type to the component registry by name.
 */
#include "loadout/attach_button.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_AttachButton) {
    d.Field("m_Type", &gx_AttachButton::m_Type);
}

}  // namespace kora
