#pragma once
// One previewed weapon of the customizer scene: the customization being edited, the preview's rotation, and
// its separation into parts (the category roots fly to their anchors and the category buttons appear).
#include <array>
#include <string>

#include "loadout/attachments_positions.h"
#include "loadout/customizer_data.h"
#include "loadout/customizer_models.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace kora {

class Camera;
class gx_AttachmentsButtons;
class gx_CustomizerManager;

class gx_Customizer : public Component {
  public:
    bool ShowHud = true;
    int WeaponID = 0;
    CustomizerAttachments Attachments;
    CustomizerCamoRender CamoRender;
    gx_AttachmentsPositions Positions;
    AnimationCurve SeparateCurve{std::vector<Keyframe>{{0, 0}, {1, 1}}};
    AnimationCurve ChangeMovementPath{std::vector<Keyframe>{{0, 0}, {0.5f, 1}, {1, 0}}};
    CustomizationIds AttachmentsIDs{};
    std::string Level, CurrentMenu;
    float rootx = 0, rooty = 0;
    bool AutoRot = false;
    bool Customize = false;  // separated into its parts
    Ref<gx_AttachmentsButtons> Button;
    Ref<gx_CustomizerManager> Manager;
    std::string WeaponName;
    Ref<Camera> m_Camera;
    CustomizerInfo WeaponInfo;  // a copy of the asset's entry; empty when the asset lacks the weapon
    bool firstApply = false;

    void ChangeAttachment(gx_AttachType typ, int ID);
    void ChangeCamo(int ID);
    // Returns the new `Customize`.
    bool Separate();
    // Returns the new `AutoRot`; unless forced, a separated preview unites.
    bool AutoRotate(bool force);
    void Randomize();
    void Save();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnGUI() override;

  private:
    void Rotate();
    void ShowSelectedModels();
    void ClickCategory();
    // Ends a running attachment movement or camouflage effect at its end state, so stopping one never leaves
    // a part raised or shrunk, or the chosen camouflage unapplied.
    void FinishChangeMovement();
    void FinishCamoEffect();
    void RebuildLabels();
    Sequence ChangeMovement(int typ);
    Sequence CamoEffect();
    Sequence SeparateMovement(bool open);

    SequenceHandle changeMovement_, camoEffect_;
    Ref<Transform> changeRoot_;
    Vector3 changeStart_;
    bool camoPending_ = false;  // the effect has not put the new camouflage on yet
    std::array<std::string, 4> labels_;
    CustomizationIds labelIds_{};
    bool labelsBuilt_ = false;
};

}  // namespace kora
