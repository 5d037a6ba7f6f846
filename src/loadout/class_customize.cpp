/*
 * Edits the loadouts of four classes, with the shared gx_ClassManager holding the current values.
 * ChangeClass switches the shown class and refreshes its slots, ShowList builds the pick list for
 * one slot, and ChangeSlotClass stores a pick and refreshes that slot. Slots run 0 primary, 1
 * secondary, 2 knife, 3 grenade. Two kinds of number circulate: a weapon's ID, which is what gets
 * stored, and its index in the class list, which UpdateClassUI takes; GetListId turns the first
 * into the second.
 */
#include "loadout/class_customize.h"

#include "core/player_properties.h"
#include "loadout/class_info_ui.h"
#include "loadout/class_key.h"
#include "loadout/class_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_ClassCustomize) {
    d.Field("SceneToReturn", &gx_ClassCustomize::SceneToReturn);
    d.Field("CloseListOnChangeWeapon", &gx_ClassCustomize::CloseListOnChangeWeapon);
    d.Field("AssaultClass", &gx_ClassCustomize::AssaultClass);
    d.Field("EngineerClass", &gx_ClassCustomize::EngineerClass);
    d.Field("SupportClass", &gx_ClassCustomize::SupportClass);
    d.Field("ReconClass", &gx_ClassCustomize::ReconClass);
    d.Field("PrimaryHUD", &gx_ClassCustomize::PrimaryHUD);
    d.Field("SecundaryHUD", &gx_ClassCustomize::SecundaryHUD);
    d.Field("KnifeHUD", &gx_ClassCustomize::KnifeHUD);
    d.Field("GrenadeHUD", &gx_ClassCustomize::GrenadeHUD);
    d.Field("AssaultButton", &gx_ClassCustomize::AssaultButton);
    d.Field("EnginnerButton", &gx_ClassCustomize::EnginnerButton);
    d.Field("SupportButton", &gx_ClassCustomize::SupportButton);
    d.Field("ReconButton", &gx_ClassCustomize::ReconButton);
    d.Field("ClassText", &gx_ClassCustomize::ClassText);
    d.Field("GunSelectTemplate", &gx_ClassCustomize::GunSelectTemplate);
    d.Field("PanelWeaponList", &gx_ClassCustomize::PanelWeaponList);
}
KORA_UI_METHOD(gx_ClassCustomize, ShowList);
KORA_UI_METHOD(gx_ClassCustomize, SaveClass);
KORA_UI_METHOD(gx_ClassCustomize, ReturnToScene);
KORA_UI_METHOD(gx_ClassCustomize, ResetClassHUD);

gx_ClassManager* gx_ClassCustomize::ClassManager() const {
    return gx_ClassManager::Instance();
}

void gx_ClassCustomize::Awake() {
    // Loadouts are edited offline: the screen leaves the service.
    net::NetworkClient& client = net::NetworkClient::Get();
    if (client.IsConnected()) client.Disconnect();
    // Comes in Awake, ahead of Start, which reads the manager's class and slot values.
    ClassManager()->GetID();
}

// Fills the slot summaries only; the caption and the button sizes are first set by ChangeClass.
void gx_ClassCustomize::Start() {
    TakeCurrentClass(ClassManager()->m_Class);
}

const std::vector<ClassInfo>* gx_ClassCustomize::ListOf(PlayerClass pc) const {
    switch (pc) {
        case PlayerClass::Assault:
            return &AssaultClass;
        case PlayerClass::Engineer:
            return &EngineerClass;
        case PlayerClass::Support:
            return &SupportClass;
        case PlayerClass::Recon:
            return &ReconClass;
    }
    // Reached only for a value outside the four classes; the callers test for null.
    return nullptr;
}

const HudClassContent* gx_ClassCustomize::SlotHUD(int slot) const {
    switch (slot) {
        case 0:
            return &PrimaryHUD;
        case 1:
            return &SecundaryHUD;
        case 2:
            return &KnifeHUD;
        case 3:
            return &GrenadeHUD;
        default:
            return nullptr;
    }
}

RectTransform* gx_ClassCustomize::ButtonOf(PlayerClass pc) const {
    switch (pc) {
        case PlayerClass::Assault:
            return AssaultButton.get();
        case PlayerClass::Engineer:
            return EnginnerButton.get();
        case PlayerClass::Support:
            return SupportButton.get();
        case PlayerClass::Recon:
            return ReconButton.get();
    }
    return nullptr;
}

void gx_ClassCustomize::ChangeClass(PlayerClass newclass) {
    gx_ClassManager* classes = ClassManager();
    // Both the screen's and the manager's class must match before the work is skipped. The screen
    // starts at Assault whatever the manager holds, so with Recon in the manager a first press on
    // either Assault or Recon still runs the full update.
    if (m_Class == newclass && classes->m_Class == newclass) return;
    m_Class = newclass;
    classes->m_Class = newclass;
    PlayerProperties::SavePlayerClass(newclass);
    if (Text* caption = ClassText.get())
        caption->text = ToUpperInvariant(Format("{0} Class", NameOf(newclass)));
    // Cleared before the refill, so a class with an empty list shows "None" instead of the
    // previous class's weapons.
    ResetClassHUD();
    if (RectTransform* selected = ButtonOf(newclass)) {
        // Read before any resizing. Copying the pressed button's size to all four also shrinks the
        // former selection: with a height of 40, all become 40 and the pressed one then grows to
        // 50.
        const Vector2 size = selected->size();
        DSDC = size.y;
        for (PlayerClass pc :
             {PlayerClass::Assault, PlayerClass::Engineer, PlayerClass::Support, PlayerClass::Recon})
            if (RectTransform* button = ButtonOf(pc)) button->SetSize(size);
        selected->SetSize(Vector2(size.x, size.y + 10));
    }
    // A stored ID that the class list lacks shows the first entry, because GetListId falls back to
    // index 0.
    for (int slot = 0; slot < 4; ++slot)
        UpdateClassUI(GetListId(newclass, classes->CurrentOr(newclass, slot, 0)), slot);
    // A negative code is written as 0, so this never stores a negative number.
    const int code = gx_ClassManager::ClassCode(newclass);
    PlayerPrefs::SetInt(ClassKey::ClassType, code < 0 ? 0 : code);
}

void gx_ClassCustomize::ShowList(int slot) {
    // Kept for ChangeSlotClass, which stores the pick under CurrentSlot and uses its own slot
    // argument just to choose the summary to refresh.
    CurrentSlot = slot;
    CleanList();
    const std::vector<ClassInfo>* list = ListOf(ClassManager()->m_Class);
    Transform* panel = PanelWeaponList.get();
    if (list == nullptr || panel == nullptr || GunSelectTemplate.empty()) return;
    InstantiateOptions under;
    under.parent = panel;
    for (size_t i = 0; i < list->size(); ++i) {
        const ClassInfo& entry = (*list)[i];
        const GunType type = entry.Info().Type;
        // Slot 2 takes knives and slot 3 grenades. The other slots take every remaining type, so
        // primary and secondary offer the same weapons.
        const bool shown = slot == 2   ? type == GunType::Knife
                           : slot == 3 ? type == GunType::Grenade
                                       : type != GunType::Knife && type != GunType::Grenade;
        if (!shown) continue;
        GameObject* go = Instantiate(GunSelectTemplate.name, under);
        if (go == nullptr) return;
        // The index counts skipped entries too, because UpdateClassUI looks it up in the
        // unfiltered list: a lone knife at position 5 is passed as 5, not 0.
        if (gx_ClassInfoUI* ui = go->GetComponentInChildren<gx_ClassInfoUI>())
            ui->GetInfo(entry, slot, static_cast<int>(i));
    }
}

void gx_ClassCustomize::ChangeSlotClass(int id, int slot, int listid) {
    gx_ClassManager* classes = ClassManager();
    // The manager's value and the stored preference change together or not at all.
    if (int* value = classes->Current(classes->m_Class, CurrentSlot)) {
        *value = id;
        PlayerPrefs::SetInt(gx_ClassManager::KeyOf(classes->m_Class, CurrentSlot), id);
    }
    UpdateClassUI(listid, slot);
    // Done last, since it destroys the entry whose button led to this call.
    if (CloseListOnChangeWeapon) CleanList();
}

// Takes a list index, not a weapon ID. An index outside the list or a slot outside 0 to 3 leaves
// the summary unchanged.
void gx_ClassCustomize::UpdateClassUI(int id, int slot) {
    const HudClassContent* hud = SlotHUD(slot);
    const std::vector<ClassInfo>* list = ListOf(ClassManager()->m_Class);
    if (hud == nullptr || list == nullptr || id < 0 || static_cast<size_t>(id) >= list->size()) return;
    hud->Show((*list)[static_cast<size_t>(id)].Info());
}

void gx_ClassCustomize::TakeCurrentClass(PlayerClass mclass) {
    const std::vector<ClassInfo>* list = ListOf(mclass);
    if (list == nullptr) return;
    const gx_ClassManager* classes = ClassManager();
    for (int slot = 0; slot < 4; ++slot) {
        // Compared by weapon ID. A slot whose ID is not in the list keeps its summary, whereas
        // ChangeClass would show the first entry. If several entries share the ID, the last one
        // stays on display.
        const int stored = classes->CurrentOr(mclass, slot, -1);
        for (const ClassInfo& entry : *list)
            if (entry.ID == stored) SlotHUD(slot)->Show(entry.Info());
    }
}

// The first match wins. With IDs 3, 7, 9 in the list, 7 gives 1, while a missing 5 gives 0, so a
// miss looks the same as the first entry.
int gx_ClassCustomize::GetListId(PlayerClass clas, int id) const {
    const std::vector<ClassInfo>* list = ListOf(clas);
    if (list == nullptr) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].ID == id) return static_cast<int>(i);
    return 0;
}

void gx_ClassCustomize::ResetClassHUD() {
    for (int slot = 0; slot < 4; ++slot)
        SlotHUD(slot)->Reset();
}

void gx_ClassCustomize::CleanList() {
    Transform* panel = PanelWeaponList.get();
    if (panel == nullptr) return;
    const std::vector<Transform*> children = panel->children();  // destroying detaches
    // Only children with a gx_ClassInfoUI on themselves or below them are destroyed; anything else
    // under the panel stays.
    for (Transform* child : children)
        if (child->gameObject().GetComponent<gx_ClassInfoUI>() != nullptr ||
            child->gameObject().GetComponentInChildren<gx_ClassInfoUI>() != nullptr)
            Destroy(&child->gameObject());
}

void gx_ClassCustomize::SaveClass() {
    ClassManager()->SaveClass();
}

void gx_ClassCustomize::ReturnToScene() {
    if (SceneToReturn.empty()) {
        Debug::LogWarning("ClassCustomize: no scene to return to");
        return;
    }
    SceneManager::LoadSceneAsync(SceneToReturn);
}

}  // namespace kora
