/*
 * Registers gx_LocalizationUI as a component and pairs its members with the field names used in
 * scenes, so that a label can carry its localisation data; there is no behaviour here, only the
 * mapping.
 */
#include "core/localization_ui.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_LocalizationUI) {
    d.Field("StringID", &gx_LocalizationUI::StringID);
    d.Field("StringIDs", &gx_LocalizationUI::StringIDs);
    d.Field("ExtraString", &gx_LocalizationUI::ExtraString);
    d.Field("m_UIType", &gx_LocalizationUI::m_UIType);
    d.Field("StringCase", &gx_LocalizationUI::StringCase);
    d.Field("Plural", &gx_LocalizationUI::Plural);
    d.Field("Extra", &gx_LocalizationUI::Extra);
    d.Field("ManuallyAssignId", &gx_LocalizationUI::ManuallyAssignId);
    d.Field("_arrayID", &gx_LocalizationUI::_arrayID);
}

}  // namespace kora
