/*
 * Lets a weapon button open its weapon: Init stores the weapon's name and shows it, and OnSelect
 * passes the stored name to the customizer manager, then locks this button and unlocks those of
 * its siblings.
 */
#include "loadout/customizer_info_button.h"

#include "loadout/customizer_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_CustomizerInfoButton) {
    d.Field("NameText", &gx_CustomizerInfoButton::NameText);
    d.Field("m_Button", &gx_CustomizerInfoButton::m_Button);
}
KORA_UI_METHOD(gx_CustomizerInfoButton, OnSelect);

void gx_CustomizerInfoButton::Awake() {
    if (!m_Button.get()) m_Button = Ref<Button>(GetComponent<Button>());
}

void gx_CustomizerInfoButton::Init(std::string_view weaponName) {
    UniqueName = std::string(weaponName);
    if (Text* text = NameText.get()) text->text = UniqueName;
}

void gx_CustomizerInfoButton::OnSelect() {
    if (gx_CustomizerManager* manager = FindObjectOfType<gx_CustomizerManager>())
        manager->Active_Custom(UniqueName);
    // The buttons under the same parent form one group, this one included: the pressed button
    // becomes unclickable and the rest clickable again, so the list shows the current pick.
    if (Transform* parent = transform().parent())
        for (Transform* sibling : parent->children())
            if (auto* entry = sibling->gameObject().GetComponent<gx_CustomizerInfoButton>())
                if (Button* button = entry->m_Button.get()) button->interactable = entry != this;
}

}  // namespace kora
