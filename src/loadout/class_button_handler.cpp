/*
 * Forwards a press of one class button to the screen in m_ScriptTarget, passing the class held in
 * m_PlayerClass; with no target the press does nothing.
 */
#include "loadout/class_button_handler.h"

#include "loadout/class_customize.h"
#include "platform/engine/component_registry.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_ClassButtonHandler) {
    d.Field("m_ScriptTarget", &gx_ClassButtonHandler::m_ScriptTarget);
    d.Field("m_PlayerClass", &gx_ClassButtonHandler::m_PlayerClass);
}
KORA_UI_METHOD(gx_ClassButtonHandler, SendNewClass);

void gx_ClassButtonHandler::SendNewClass() {
    if (gx_ClassCustomize* target = m_ScriptTarget.get()) target->ChangeClass(m_PlayerClass);
}

}  // namespace kora
