/*
 * Drives one weapon preview, with AttachmentsIDs as the shared state that the picture follows.
 * Update shows the models whose ids match, turns the weapon and passes category clicks to the
 * customizer manager. ChangeAttachment and ChangeCamo write an id and start a short effect, while
 * Separate moves the parts out or back. These movements run over several frames as sequences, so a
 * Finish method brings a running effect to its end state before a new one starts. Choices stay in
 * memory until Save stores them under the weapon's name.
 */
#include "loadout/customizer.h"

#include "loadout/attach_button.h"
#include "loadout/attachments_buttons.h"
#include "loadout/customizer_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/time.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/screen.h"
#include "platform/ui/gui.h"

namespace kora {

KORA_COMPONENT(gx_Customizer) {
    d.Field("ShowHud", &gx_Customizer::ShowHud);
    d.Field("WeaponID", &gx_Customizer::WeaponID);
    d.Field("Attachments", &gx_Customizer::Attachments);
    d.Field("CamoRender", &gx_Customizer::CamoRender);
    d.Field("Positions", &gx_Customizer::Positions);
    d.Field("SeparateCurve", &gx_Customizer::SeparateCurve);
    d.Field("ChangeMovementPath", &gx_Customizer::ChangeMovementPath);
    d.Field("Level", &gx_Customizer::Level);
    d.Field("CurrentMenu", &gx_Customizer::CurrentMenu);
    d.Field("AutoRot", &gx_Customizer::AutoRot);
    d.Field("WeaponName", &gx_Customizer::WeaponName);
}

namespace {

constexpr float kChangeDuration = 0.2f;
constexpr float kCamoStep = 0.0112f;
constexpr float kHoverDistance = 1000.0f;

// Elastic ease-out: overshoots and settles on 1.
float Out(float x) {
    return 1 + Mathf::Pow(2, -10 * x) * Mathf::Sin(-6.5f * Mathf::PI * (x + 1));
}

// Euler angles come back in [0, 360); the pitch state is signed.
float Signed(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}

}  // namespace

void gx_Customizer::Awake() {
    Button = Ref<gx_AttachmentsButtons>(GetComponentInChildren<gx_AttachmentsButtons>(true));
    Manager = Ref<gx_CustomizerManager>(FindObjectOfType<gx_CustomizerManager>());
    Positions.Init();
    // Names, ids and descriptions (drawn next to the category buttons) come from the asset.
    Attachments.GetAttachmentInfo(WeaponName);
    if (gx_AttachmentsButtons* buttons = Button.get()) {
        buttons->Init(this);
        buttons->Active(Customize);
    }
    if (const CustomizerInfo* info = gx_CustomizerData::Instance()->GetWeapon(WeaponName)) {
        WeaponInfo = *info;
    } else {
        Debug::LogWarning("Customizer: " + WeaponName + " is not in the customizer data");
    }
    const Vector3 euler = transform().localEulerAngles();
    // Rotate writes -rootx as the yaw, so the sign is turned here to keep the orientation the
    // scene gave the preview.
    rootx = -euler.y;
    rooty = Signed(euler.x);
    m_Camera = Ref<Camera>(Camera::main());
}

void gx_Customizer::OnEnable() {
    // The store is read once; enabling the preview again keeps choices that have not been saved.
    if (firstApply) return;
    AttachmentsIDs = gx_CustomizerData::LoadAttachmentsForWeapon(WeaponName);
    // A stored position this preview has no model for shows the first of its category, as in a match.
    for (int k = 0; k < 4; ++k) {
        const std::vector<CustomizerModelInfo>& models = *Attachments.Of(k);
        int& id = AttachmentsIDs[static_cast<size_t>(k)];
        bool known = false;
        for (const CustomizerModelInfo& m : models)
            known = known || m.ID == id;
        if (!known) id = models.empty() ? 0 : models.front().ID;
    }
    CamoRender.ApplyCamo(WeaponName, AttachmentsIDs[4]);
    firstApply = true;
}

void gx_Customizer::Update() {
    Camera* camera = m_Camera.get();
    if (camera == nullptr) m_Camera = Ref<Camera>(camera = Camera::main());
    gx_AttachmentsButtons* buttons = Button.get();
    if (buttons != nullptr && camera != nullptr) {
        buttons->FaceCamera(*camera);
        if (Customize) buttons->Hover(*camera);
    }
    // Comparing the ids each frame means that whoever writes AttachmentsIDs need not touch the
    // models.
    ShowSelectedModels();
    Rotate();
    // ClickCategory reads Button and ActiveButton without a check of its own and relies on this
    // condition.
    if (Customize && buttons != nullptr && buttons->ActiveButton.get() != nullptr &&
        Input::GetMouseButtonDown(0))
        ClickCategory();
}

void gx_Customizer::ShowSelectedModels() {
    for (int k = 0; k < 4; ++k)
        for (const CustomizerModelInfo& m : *Attachments.Of(k))
            if (GameObject* go = m.Model.get()) {
                const bool shown = m.ID == AttachmentsIDs[static_cast<size_t>(k)];
                if (go->activeSelf() != shown) go->SetActive(shown);
            }
}

void gx_Customizer::Rotate() {
    const gx_CustomizerManager* manager = Manager.get();
    if (AutoRot) {
        if (!Customize) {
            if (manager != nullptr) rootx -= Time::deltaTime() * manager->AutoRotSpeed;
            // Levels the pitch by a tenth of what is left each frame: 40, 36, 32.4 and so on.
            // While the preview is separated, neither angle changes in this mode.
            if (rooty != 0) rooty = rooty + 0.1f * (0 - rooty);
        }
    } else if (Input::GetMouseButton(0) && manager != nullptr) {
        // The pointer delta is already the movement of this frame, so it is not scaled by the
        // frame time. Only the pitch is limited; the yaw may turn without end.
        const Vector2 delta = Input::state().pointerDelta();
        rooty += delta.y * manager->RotateSpeed;
        rootx += delta.x * manager->RotateSpeed;
        rooty = Mathf::Clamp(rooty, -40.0f, 40.0f);
    }
    transform().SetLocalEulerAngles(Vector3(rooty, -rootx, 0));
}

void gx_Customizer::ClickCategory() {
    gx_CustomizerManager* manager = Manager.get();
    const gx_AttachButton* active = Button.get()->ActiveButton.get();
    if (manager == nullptr) return;
    const int type = static_cast<int>(active->m_Type);
    if (type >= 0 && type < 4) {
        manager->ChangeAttachWindow(*Attachments.Of(type), active->m_Type);
    } else if (active->m_Type == gx_AttachType::Camo) {
        manager->ShowCamos(WeaponName);
    }
}

void gx_Customizer::ChangeAttachment(gx_AttachType typ, int ID) {
    const int k = static_cast<int>(typ);
    if (k < 0 || k > 4) {
        Debug::LogWarning("Customizer: no attachment category " + std::to_string(k));
        return;
    }
    AttachmentsIDs[static_cast<size_t>(k)] = ID;
    // Has to come before the new start: ChangeMovement takes the root's present position as its
    // rest position, and a part still raised would stay displaced.
    FinishChangeMovement();
    changeMovement_ = StartSequence(ChangeMovement(k));
}

Sequence gx_Customizer::ChangeMovement(int typ) {
    Transform* root = Positions.Root(typ);
    if (root == nullptr && (typ < 0 || typ > 3)) root = Positions.BarrelRoot.get();
    if (root == nullptr) co_return;
    changeRoot_ = Ref<Transform>(root);
    changeStart_ = root->localPosition();
    // The part grows from nothing while it follows the path. With the default curve, d = 0.5 gives
    // half size and a lift of 0.5 * 1, and the end gives full size with no lift.
    for (float d = 0; d < 1;) {
        d += Time::deltaTime() / kChangeDuration;
        // The root is looked up again after each wait, as it may have been destroyed in between.
        Transform* r = changeRoot_.get();
        if (r == nullptr) break;
        const float grown = Mathf::Min(d, 1.0f);
        r->SetLocalPosition(changeStart_ + Vector3(0, grown * ChangeMovementPath.Evaluate(d), 0));
        r->SetLocalScale(Vector3(grown, grown, grown));
        co_await NextFrame{};
    }
    changeRoot_ = {};
}

void gx_Customizer::FinishChangeMovement() {
    if (changeMovement_) StopSequence(changeMovement_);
    changeMovement_ = {};
    // changeRoot_ is set only while a movement is under way, so with none running there is nothing
    // to put back.
    if (Transform* root = changeRoot_.get()) {
        root->SetLocalPosition(changeStart_);
        root->SetLocalScale(Vector3::one);
    }
    changeRoot_ = {};
}

void gx_Customizer::ChangeCamo(int ID) {
    AttachmentsIDs[4] = ID;
    // Applies a camouflage still pending from an earlier call, now with the new id, and recentres
    // the texture. The flag is raised only afterwards, for the new effect.
    FinishCamoEffect();
    camoPending_ = true;
    camoEffect_ = StartSequence(CamoEffect());
}

Sequence gx_Customizer::CamoEffect() {
    for (float d = 0;;) {
        // The effect spans 1 / 8 second if it resumes every frame. At 60 frames per second a step
        // adds about 0.133, so the camouflage goes on at the fourth step (0.53) and the shaking
        // ends at the eighth (1.07).
        d += 8 * Time::deltaTime();
        Renderer* render = CamoRender.Render.get();
        const size_t slot = static_cast<size_t>(CamoRender.MaterialID);
        if (render == nullptr || CamoRender.MaterialID < 0 || slot >= render->materials.size()) break;
        if (d >= 1) {
            // A long frame can carry d from below 0.5 past 1, skipping the swap further down, so a
            // pending camouflage is applied here as well.
            if (camoPending_) CamoRender.ApplyCamo(WeaponName, AttachmentsIDs[4]);
            camoPending_ = false;
            render->materials[slot].SetMainTextureOffset(Vector2(0, 0));
            break;
        }
        const Vector2 offset(Random::Range(-0.012f, 0.012f), Random::Range(-0.033f, 0.033f));
        if (d > 0.5f && camoPending_) {
            CamoRender.ApplyCamo(WeaponName, AttachmentsIDs[4]);
            camoPending_ = false;
        }
        render->materials[slot].SetMainTextureOffset(offset);
        co_await WaitForSeconds(kCamoStep);
    }
    // Without a renderer slot there is nothing to shake; the choice still shows where it can.
    if (camoPending_) CamoRender.ApplyCamo(WeaponName, AttachmentsIDs[4]);
    camoPending_ = false;
}

void gx_Customizer::FinishCamoEffect() {
    if (camoEffect_) StopSequence(camoEffect_);
    camoEffect_ = {};
    if (camoPending_) CamoRender.ApplyCamo(WeaponName, AttachmentsIDs[4]);
    camoPending_ = false;
    Renderer* render = CamoRender.Render.get();
    const size_t slot = static_cast<size_t>(CamoRender.MaterialID);
    if (render != nullptr && CamoRender.MaterialID >= 0 && slot < render->materials.size())
        render->materials[slot].SetMainTextureOffset(Vector2(0, 0));
}

bool gx_Customizer::Separate() {
    Customize = !Customize;
    if (Customize && AutoRot) AutoRot = false;
    // Both effects are finished before StopAllSequences, which would otherwise cut them off
    // halfway. It also ends an earlier separation, and the new one then starts from where the
    // parts are.
    FinishChangeMovement();
    FinishCamoEffect();
    StopAllSequences();
    StartSequence(SeparateMovement(Customize));
    return Customize;
}

Sequence gx_Customizer::SeparateMovement(bool open) {
    if (gx_AttachmentsButtons* buttons = Button.get()) buttons->Active(open);
    std::array<Vector3, 4> start{};
    for (int k = 0; k < 4; ++k)
        if (Transform* root = Positions.Root(k))
            start[static_cast<size_t>(k)] = open ? root->position() : root->localPosition();
    const gx_CustomizerManager* manager = Manager.get();
    const float duration = manager != nullptr ? manager->DetachDuration : 0.2f;
    for (float d = 0; d < 1;) {
        // Uniting takes a third of the time: 0.6 seconds out, 0.2 back. A duration of zero makes d
        // 1 at once, so a single pass puts the parts at their end.
        const float span = open ? duration : duration / 3;
        d = span > 0 ? d + Time::deltaTime() / span : 1.0f;
        for (int k = 0; k < 4; ++k) {
            Transform* root = Positions.Root(k);
            if (root == nullptr) continue;
            const Vector3 from = start[static_cast<size_t>(k)];
            if (open) {
                if (Transform* anchor = Positions.Anchor(k))
                    root->SetPosition(
                        Vector3::Lerp(from, anchor->position(), Out(SeparateCurve.Evaluate(d))));
            } else {
                // c * (2 - c) slows the return towards its end: c = 0.5 is already 0.75 of the
                // way.
                const float c = SeparateCurve.Evaluate(d);
                root->SetLocalPosition(
                    Vector3::Lerp(from, Positions.defaultPositions[static_cast<size_t>(k)], c * (2 - c)));
            }
        }
        co_await NextFrame{};
    }
}

bool gx_Customizer::AutoRotate(bool force) {
    AutoRot = !AutoRot;
    // Separate turns Customize off here, so its own line that clears AutoRot does not apply and
    // the new mode survives.
    if (!force && Customize) Separate();
    return AutoRot;
}

void gx_Customizer::Randomize() {
    // Positions are drawn and their models' ids kept, so the choice is one the preview can show.
    for (int k = 0; k < 4; ++k) {
        const std::vector<CustomizerModelInfo>& models = *Attachments.Of(k);
        AttachmentsIDs[static_cast<size_t>(k)] =
            models.empty()
                ? 0
                : models[static_cast<size_t>(Random::Range(0, static_cast<int>(models.size())))].ID;
    }
    const std::vector<CamoInfo>& camos = WeaponInfo.Camos;
    const int camo =
        camos.empty() ? 0 : camos[static_cast<size_t>(Random::Range(0, static_cast<int>(camos.size())))].ID;
    // Only the camouflage gets an effect; the drawn attachments appear at the next Update without
    // a movement. Nothing is stored until Save.
    ChangeCamo(camo);
}

void gx_Customizer::Save() {
    gx_CustomizerData::SaveAttachmentsForWeapon(WeaponName, AttachmentsIDs);
    Debug::Log("successfully saved");
}

void gx_Customizer::RebuildLabels() {
    for (int k = 0; k < 4; ++k) {
        std::string& label = labels_[static_cast<size_t>(k)];
        label.clear();
        for (const CustomizerModelInfo& m : *Attachments.Of(k))
            if (m.ID == AttachmentsIDs[static_cast<size_t>(k)])
                label = "<size=10>" + m.Info.Description + "</size>";
    }
    labelIds_ = AttachmentsIDs;
    labelsBuilt_ = true;
}

void gx_Customizer::OnGUI() {
    if (!ShowHud || !Customize) return;
    const Camera* camera = m_Camera.get();
    const gx_AttachmentsButtons* buttons = Button.get();
    if (camera == nullptr || buttons == nullptr) return;
    // Labels are rebuilt only when an id has changed. labelsBuilt_ covers the first draw, since
    // labelIds_ starts as zeros and five zeros are a valid customization.
    if (!labelsBuilt_ || labelIds_ != AttachmentsIDs) RebuildLabels();
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    for (int k = 0; k < 4; ++k) {
        const gx_AttachButton* button = buttons->ButtonOf(k);
        if (button == nullptr || labels_[static_cast<size_t>(k)].empty()) continue;
        const Vector3 at = camera->WorldToScreenPoint(button->transform().position());
        // A point behind the camera still yields screen coordinates, so z is tested along with the
        // screen edges.
        if (at.z <= 0 || at.x < 0 || at.x > width || at.y < 0 || at.y > height) continue;
        // Screen points count y from the bottom, the GUI from the top: on a height of 1080 a point
        // at y = 300 puts the label's top at 770.
        GUI::Label(Rect(at.x + 20, height - at.y - 10, 200, 40), labels_[static_cast<size_t>(k)]);
    }
}

}  // namespace kora
