/*
 * Drives the customizer screen around one current preview, CurrentCustomizer, to which the
 * controls' calls are passed on. Picking a weapon stores its name and starts the change animation;
 * halfway through, ActiveInvoke swaps the previews and sets CurrentCustomizer. The attachment and
 * camouflage lists are built on request from templates and share cacheButtons, so opening one
 * closes the other. Save sets isSave, which lets Exit leave without the warning, and isLoading,
 * which Update turns into the indicator's fade and spin.
 */
#include "loadout/customizer_manager.h"

#include "loadout/attachment_info_button.h"
#include "loadout/customizer.h"
#include "loadout/customizer_info_button.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_system.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_CustomizerManager) {
    d.Field("ReturnScene", &gx_CustomizerManager::ReturnScene);
    d.Field("AllCustom", &gx_CustomizerManager::AllCustom);
    d.Field("DetachDuration", &gx_CustomizerManager::DetachDuration);
    d.Field("RotateSpeed", &gx_CustomizerManager::RotateSpeed);
    d.Field("AutoRotSpeed", &gx_CustomizerManager::AutoRotSpeed);
    d.Field("SeparateText", &gx_CustomizerManager::SeparateText);
    d.Field("AutoRotateText", &gx_CustomizerManager::AutoRotateText);
    d.Field("LoadingRect", &gx_CustomizerManager::LoadingRect);
    d.Field("m_Manager", &gx_CustomizerManager::m_Manager);
    d.Field("WarningAnim", &gx_CustomizerManager::WarningAnim);
    d.Field("RootAnim", &gx_CustomizerManager::RootAnim);
    d.Field("AttachButtonTemplate", &gx_CustomizerManager::AttachButtonTemplate);
    d.Field("CustomizerButtonTemplate", &gx_CustomizerManager::CustomizerButtonTemplate);
    d.Field("CamoUITemplate", &gx_CustomizerManager::CamoUITemplate);
    d.Field("CustomizerPanel", &gx_CustomizerManager::CustomizerPanel);
    d.Field("CamoPanel", &gx_CustomizerManager::CamoPanel);
    d.Field("AttachPanel", &gx_CustomizerManager::AttachPanel);
    d.Field("AttachSound", &gx_CustomizerManager::AttachSound);
    d.Field("OnChangeAttachmentSound", &gx_CustomizerManager::OnChangeAttachmentSound);
    d.Field("OnChangeCamoSound", &gx_CustomizerManager::OnChangeCamoSound);
}
KORA_UI_METHOD(gx_CustomizerManager, Active_Custom);
KORA_UI_METHOD(gx_CustomizerManager, Separate);
KORA_UI_METHOD(gx_CustomizerManager, AutoRotate);
KORA_UI_METHOD(gx_CustomizerManager, Randomize);
KORA_UI_METHOD(gx_CustomizerManager, Save);
KORA_UI_METHOD(gx_CustomizerManager, Exit);
KORA_UI_METHOD(gx_CustomizerManager, ForceExit);
KORA_UI_METHOD(gx_CustomizerManager, HideWarning);

namespace {

constexpr float kSavingShown = 2.0f;

}  // namespace

// Opens on the last saved weapon when a preview of that name exists, otherwise on the first child
// of m_Manager. The name is checked against AllCustom first because ActiveInvoke hides every
// preview and shows none when no name matches.
void gx_CustomizerManager::Start() {
    if (PlayerPrefs::HasKey(gx_CustomizerData::CustomizerWeaponKey)) {
        Have_Name = true;
        Cryted_Name = PlayerPrefs::GetString(gx_CustomizerData::CustomizerWeaponKey);
        bool listed = false;
        for (const Ref<gx_Customizer>& preview : AllCustom)
            if (const gx_Customizer* c = preview.get()) listed = listed || c->WeaponName == Cryted_Name;
        if (listed) {
            Active_Custom(Cryted_Name);
        } else {
            // A weapon saved by another version of the content: open on the first one instead of on nothing.
            Debug::LogWarning("Customizer: the last saved weapon " + Cryted_Name + " has no preview here");
            Enabled_Firts();
        }
    } else {
        Have_Name = false;
        Enabled_Firts();
    }
    WeaponButtons();
}

// Works on the children of m_Manager in hierarchy order, not on AllCustom, and switches at once
// without the animation. A first child lacking a gx_Customizer leaves CurrentCustomizer empty,
// which the methods using it check for.
void gx_CustomizerManager::Enabled_Firts() {
    Transform* root = m_Manager.get();
    if (root == nullptr || root->childCount() == 0) {
        Debug::LogError("has no child in this Manager: " +
                        (root != nullptr ? root->gameObject().name() : ""));
        return;
    }
    for (Transform* child : root->children())
        child->gameObject().SetActive(false);
    Transform* first = root->GetChild(0);
    first->gameObject().SetActive(true);
    CurrentCustomizer = Ref<gx_Customizer>(first->gameObject().GetComponent<gx_Customizer>());
}

void gx_CustomizerManager::WeaponButtons() {
    for (const Ref<gx_Customizer>& preview : AllCustom) {
        const gx_Customizer* c = preview.get();
        if (c == nullptr) continue;
        GameObject* go = Entry(CustomizerButtonTemplate, CustomizerPanel);
        if (go == nullptr) return;
        if (auto* button = go->GetComponent<gx_CustomizerInfoButton>()) button->Init(c->WeaponName);
    }
}

GameObject* gx_CustomizerManager::Entry(const TemplateRef& entryTemplate, const Ref<Transform>& panel) {
    Transform* parent = panel.get();
    if (parent == nullptr || entryTemplate.empty()) return nullptr;
    InstantiateOptions under;
    under.parent = parent;
    return Instantiate(entryTemplate.name, under);
}

void gx_CustomizerManager::Active_Custom(std::string name) {
    CurrentName = std::move(name);
    float half = 0;
    if (Animator* anim = RootAnim.get()) {
        anim->Play("Change", 0, 0);
        // The swap falls in the middle of the animation: a state of 1 second swaps the previews
        // after 0.5. Without an animator the delay stays 0.
        half = anim->GetCurrentAnimatorStateInfo(0).length / 2;
    }
    isSave = false;
    // A second pick before the swap replaces the first: CurrentName already holds the new name,
    // and one pending call is enough to show it.
    CancelInvoke("ActiveInvoke");
    Invoke("ActiveInvoke", half, [this] { ActiveInvoke(); });
}

void gx_CustomizerManager::ActiveInvoke() {
    // The open list belongs to the weapon shown before.
    ClearUIList();
    // Each preview is hidden before its name is compared, so whatever was showing goes away in the
    // same pass that shows the match.
    for (const Ref<gx_Customizer>& preview : AllCustom) {
        gx_Customizer* c = preview.get();
        if (c == nullptr) continue;
        c->gameObject().SetActive(false);
        if (c->WeaponName != CurrentName) continue;
        c->gameObject().SetActive(true);
        CurrentCustomizer = preview;
        // The preview keeps its own separated state, so the label is read from it and names the
        // action a press would do next.
        if (Text* text = SeparateText.get()) text->text = c->Customize ? "UNITE" : "SEPARATE";
    }
}

// The preview answers whether its parts are now apart; the label then offers the opposite action.
// Once they are together again, the open list is closed as well.
void gx_CustomizerManager::Separate() {
    isSave = false;
    gx_Customizer* c = CurrentCustomizer.get();
    if (c == nullptr) return;
    const bool separated = c->Separate();
    if (!separated) ClearUIList();
    if (Text* text = SeparateText.get()) text->text = separated ? "UNITE" : "SEPARATE";
    Play(AttachSound);
}

void gx_CustomizerManager::AutoRotate() {
    gx_Customizer* c = CurrentCustomizer.get();
    if (c == nullptr) return;
    const bool on = c->AutoRotate(false);
    if (Text* text = AutoRotateText.get()) text->text = on ? "AUTOROTATE [ON]" : "AUTOROTATE [OFF]";
}

void gx_CustomizerManager::Randomize() {
    isSave = false;
    if (gx_Customizer* c = CurrentCustomizer.get()) c->Randomize();
}

void gx_CustomizerManager::Save() {
    gx_Customizer* c = CurrentCustomizer.get();
    if (c == nullptr) return;
    // isLoading runs on time alone: the delayed call below clears it after kSavingShown seconds,
    // whatever the save itself took.
    isLoading = true;
    c->Save();
    isSave = true;
    // A second save keeps the indicator on for its own two seconds.
    CancelInvoke("Loading");
    Invoke("Loading", kSavingShown, [this] { isLoading = false; });
}

void gx_CustomizerManager::Update() {
    Image* image = LoadingRect.get();
    if (image == nullptr) return;
    // The fade is started when the state changes: restarted every frame it would never get under way.
    const int target = isLoading ? 1 : 0;
    // loadingShown_ starts at -1, which equals neither target, so the first frame with an image
    // fades it to hidden; after that a fade starts only on a change of isLoading.
    if (target != loadingShown_) {
        image->CrossFadeAlpha(static_cast<float>(target), isLoading ? 0.5f : 0.2f, true);
        loadingShown_ = target;
    }
    if (isLoading) image->transform().Rotate(Vector3(0, 0, -20));
}

void gx_CustomizerManager::Exit() {
    if (isSave) {
        LoadReturnScene();
        return;
    }
    if (Animator* warning = WarningAnim.get()) {
        // The warning's object is switched on before its flag is set. HideWarning later clears
        // just the flag and leaves the object active.
        warning->gameObject().SetActive(true);
        warning->SetBool("show", true);
    }
}

void gx_CustomizerManager::ForceExit() {
    LoadReturnScene();
}

void gx_CustomizerManager::HideWarning() {
    if (Animator* warning = WarningAnim.get()) warning->SetBool("show", false);
}

void gx_CustomizerManager::LoadReturnScene() {
    if (ReturnScene.empty()) {
        Debug::LogWarning("Customizer: no scene to return to");
        return;
    }
    SceneManager::LoadScene(ReturnScene);
}

void gx_CustomizerManager::OnSelectAttachment(gx_AttachType typ, int ID) {
    if (gx_Customizer* c = CurrentCustomizer.get()) c->ChangeAttachment(typ, ID);
    Play(OnChangeAttachmentSound);
}

void gx_CustomizerManager::OnSelectCamo(int ID) {
    if (gx_Customizer* c = CurrentCustomizer.get()) c->ChangeCamo(ID);
    Play(OnChangeCamoSound);
}

void gx_CustomizerManager::ChangeAttachWindow(const std::vector<CustomizerModelInfo>& list,
                                              gx_AttachType type) {
    ClearUIList();
    const gx_Customizer* c = CurrentCustomizer.get();
    const int k = static_cast<int>(type);
    // k indexes AttachmentsIDs, whose slots 0 to 3 are the attachment categories and 4 the
    // camouflage; a value outside is refused before the cast to size_t. The old list is already
    // gone by then, so the panel stays empty.
    if (c == nullptr || k < 0 || k > 4) return;
    const int selected = c->AttachmentsIDs[static_cast<size_t>(k)];
    cacheButtons.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* go = Entry(AttachButtonTemplate, AttachPanel);
        if (go == nullptr) return;
        // The current pick is found by id, not by row. Row i also gets i * 0.1: 0, 0.1 and 0.2 for
        // the first three.
        if (auto* entry = go->GetComponent<gx_AttachmentInfoButton>())
            entry->Init(list[i].Name, list[i].ID, type, static_cast<float>(i) * 0.1f, selected == list[i].ID);
        cacheButtons.emplace_back(go);
    }
}

// The camouflages come from the record of `weapon` while the marked one comes from
// CurrentCustomizer, so both have to mean the same weapon. An unknown weapon leaves the list
// empty.
void gx_CustomizerManager::ShowCamos(std::string_view weapon) {
    ClearUIList();
    const gx_Customizer* c = CurrentCustomizer.get();
    const CustomizerInfo* info = gx_CustomizerData::Instance()->GetWeapon(weapon);
    if (c == nullptr || info == nullptr) return;
    for (size_t i = 0; i < info->Camos.size(); ++i) {
        const CamoInfo& camo = info->Camos[i];
        GameObject* go = Entry(CamoUITemplate, CamoPanel);
        if (go == nullptr) return;
        if (auto* entry = go->GetComponent<gx_AttachmentInfoButton>())
            entry->InitCamo(camo.Name, camo.Preview, camo.ID, static_cast<float>(i) * 0.1f,
                            c->AttachmentsIDs[4] == camo.ID);
        cacheButtons.emplace_back(go);
    }
}

// An entry may have been destroyed elsewhere, hence the check on each reference. Weapon buttons
// are not kept in cacheButtons and so survive.
void gx_CustomizerManager::ClearUIList() {
    for (const Ref<GameObject>& entry : cacheButtons)
        if (GameObject* go = entry.get()) Destroy(go);
    cacheButtons.clear();
}

void gx_CustomizerManager::Play(const std::string& clip) {
    if (AudioSource* source = GetComponent<AudioSource>()) source->PlayOneShot(clip);
}

}  // namespace kora
