#pragma once
// The class-editing screen: four class buttons, the four slot summaries of the shown class, and a pop-up list
// of the weapons a slot may take. Every choice is stored at once.
#include <string>
#include <vector>

#include "core/player_class.h"
#include "loadout/class_info.h"
#include "platform/engine/component.h"
#include "platform/engine/content_library.h"
#include "platform/engine/ref.h"
#include "platform/ui/rect_transform.h"

namespace kora {

class gx_ClassManager;

class gx_ClassCustomize : public Component {
  public:
    PlayerClass m_Class = PlayerClass::Assault;
    std::string SceneToReturn;
    bool CloseListOnChangeWeapon = true;
    std::vector<ClassInfo> AssaultClass, EngineerClass, SupportClass, ReconClass;
    HudClassContent PrimaryHUD, SecundaryHUD, KnifeHUD, GrenadeHUD;
    Ref<RectTransform> AssaultButton, EnginnerButton, SupportButton, ReconButton;
    Ref<Text> ClassText;
    TemplateRef GunSelectTemplate;
    Ref<Transform> PanelWeaponList;
    int CurrentSlot = 0;
    float DSDC = 0;

    void ChangeClass(PlayerClass newclass);
    void ShowList(int slot);
    void ChangeSlotClass(int id, int slot, int listid);
    void UpdateClassUI(int id, int slot);
    void TakeCurrentClass(PlayerClass mclass);
    int GetListId(PlayerClass clas, int id) const;
    void ResetClassHUD();
    void CleanList();
    void SaveClass();
    void ReturnToScene();

    // The shared asset (the runtime's class manager).
    gx_ClassManager* ClassManager() const;

    void Awake() override;
    void Start() override;

  private:
    const std::vector<ClassInfo>* ListOf(PlayerClass pc) const;
    const HudClassContent* SlotHUD(int slot) const;
    RectTransform* ButtonOf(PlayerClass pc) const;
};

}  // namespace kora
