#pragma once
// The customizer screen: which preview shows, the weapon buttons, the attachment and camouflage lists, the
// separate / auto-rotate / randomize / save / exit controls and the unsaved-changes warning.
#include <string>
#include <string_view>
#include <vector>

#include "loadout/customizer_data.h"
#include "loadout/customizer_models.h"
#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/ref.h"

namespace kora {

class Animator;
class Image;
class Text;
class gx_Customizer;

class gx_CustomizerManager : public Component {
  public:
    std::string ReturnScene;
    std::vector<Ref<gx_Customizer>> AllCustom;
    float DetachDuration = 0.2f;
    float RotateSpeed = 0;
    float AutoRotSpeed = -60;
    Ref<Text> SeparateText, AutoRotateText;
    Ref<Image> LoadingRect;
    Ref<Transform> m_Manager;
    Ref<Animator> WarningAnim, RootAnim;
    TemplateRef AttachButtonTemplate, CustomizerButtonTemplate, CamoUITemplate;
    Ref<Transform> CustomizerPanel, CamoPanel, AttachPanel;
    std::string AttachSound, OnChangeAttachmentSound, OnChangeCamoSound;
    std::string Cryted_Name;
    Ref<gx_Customizer> CurrentCustomizer;
    bool isSave = false;
    bool Have_Name = false;
    bool isLoading = false;
    std::vector<Ref<GameObject>> cacheButtons;
    std::string CurrentName;

    // Bound to the screen's controls.
    void Active_Custom(std::string name);
    void Separate();
    void AutoRotate();
    void Randomize();
    void Save();
    void Exit();
    void ForceExit();
    void HideWarning();

    void OnSelectAttachment(gx_AttachType typ, int ID);
    void OnSelectCamo(int ID);
    void ChangeAttachWindow(const std::vector<CustomizerModelInfo>& list, gx_AttachType type);
    void ShowCamos(std::string_view weapon);
    void ClearUIList();

    void Start() override;
    void Update() override;

  private:
    void Enabled_Firts();
    void ActiveInvoke();
    void WeaponButtons();
    void Play(const std::string& clip);
    void LoadReturnScene();
    GameObject* Entry(const TemplateRef& entryTemplate, const Ref<Transform>& panel);

    int loadingShown_ = -1;  // the indicator's last fade target: -1 none yet, 0 hidden, 1 shown
};

}  // namespace kora
