/*
 * Carries one weapon offer from the class list to the press that picks it. GetInfo shows the
 * weapon and keeps its three numbers; ChangeSlot later hands them to the gx_ClassCustomize it
 * finds, or does nothing when there is none.
 */
#include "loadout/class_info_ui.h"

#include "loadout/class_customize.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/string_format.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_ClassInfoUI) {
    d.Field("Icon", &gx_ClassInfoUI::Icon);
    d.Field("NameText", &gx_ClassInfoUI::NameText);
    d.Field("LevelLock", &gx_ClassInfoUI::LevelLock);
}
KORA_UI_METHOD(gx_ClassInfoUI, ChangeSlot);

void gx_ClassInfoUI::GetInfo(const ClassInfo& info, int slot, int lID) {
    const gx_GunInfo& gun = info.Info();
    if (Image* icon = Icon.get()) icon->sprite = gun.GunIcon;
    if (Text* name = NameText.get()) name->text = ToUpperInvariant(gun.Name);
    // Plain copies, so the entry keeps no pointer into the class list.
    ID = info.ID;
    ClassId = slot;
    ListID = lID;
}

void gx_ClassInfoUI::ChangeSlot() {
    if (gx_ClassCustomize* screen = FindObjectOfType<gx_ClassCustomize>())
        screen->ChangeSlotClass(ID, ClassId, ListID);
}

}  // namespace kora
