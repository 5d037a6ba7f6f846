/*
 * Fills one list entry, fades it in and reports a press to the customizer manager. Init and
 * InitCamo record the id and category, then share Show, which sets the label, blocks the entry if
 * it is already selected and starts FadeIn. OnSelect uses the recorded values to choose the
 * manager call, then goes over the sibling entries so that the pressed one alone is blocked.
 */
#include "loadout/attachment_info_button.h"

#include "loadout/customizer_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_AttachmentInfoButton) {
    d.Field("NameText", &gx_AttachmentInfoButton::NameText);
    d.Field("Preview", &gx_AttachmentInfoButton::Preview);
    d.Field("Alpha", &gx_AttachmentInfoButton::Alpha);
    d.Field("m_Button", &gx_AttachmentInfoButton::m_Button);
    d.Field("FadeDuration", &gx_AttachmentInfoButton::FadeDuration);
}
KORA_UI_METHOD(gx_AttachmentInfoButton, OnSelect);

void gx_AttachmentInfoButton::Awake() {
    if (!Alpha.get()) Alpha = Ref<CanvasGroup>(GetComponent<CanvasGroup>());
    if (!m_Button.get()) m_Button = Ref<Button>(GetComponent<Button>());
}

void gx_AttachmentInfoButton::Init(std::string_view label, int id, gx_AttachType type, float delay,
                                   bool selected) {
    ID = id;
    Type = type;
    isCamo = false;
    Show(label, delay, selected);
}

void gx_AttachmentInfoButton::InitCamo(std::string_view label, std::string_view picture, int id, float delay,
                                       bool selected) {
    ID = id;
    Type = gx_AttachType::Camo;
    isCamo = true;
    if (Image* image = Preview.get()) image->sprite = std::string(picture);
    Show(label, delay, selected);
}

void gx_AttachmentInfoButton::Show(std::string_view label, float delay, bool selected) {
    if (Text* text = NameText.get()) text->text = std::string(label);
    if (Button* button = m_Button.get()) button->interactable = !selected;
    // Transparent from the start, so the entry stays invisible while FadeIn waits out its delay.
    if (CanvasGroup* group = Alpha.get()) group->alpha = 0;
    StartSequence(FadeIn(delay));
}

Sequence gx_AttachmentInfoButton::FadeIn(float delay) {
    if (delay > 0) co_await WaitForSeconds(delay);
    for (float shown = 0;;) {
        // Fetched anew on each pass, because the group may be gone after a wait; the fade then
        // simply ends.
        CanvasGroup* group = Alpha.get();
        if (group == nullptr) co_return;
        // Progress is counted in fractions of FadeDuration: with 0.25 s and frames of 0.125 s each
        // step adds 0.5, so the second step reaches 1. A duration of zero or less completes in the
        // first step.
        shown += FadeDuration > 0 ? Time::deltaTime() / FadeDuration : 1.0f;
        group->alpha = shown < 1 ? shown : 1.0f;
        if (shown >= 1) co_return;
        co_await NextFrame{};
    }
}

void gx_AttachmentInfoButton::OnSelect() {
    gx_CustomizerManager* manager = FindObjectOfType<gx_CustomizerManager>();
    // Without a manager the press changes nothing, and the siblings keep their state too.
    if (manager == nullptr) return;
    if (isCamo) {
        manager->OnSelectCamo(ID);
    } else {
        manager->OnSelectAttachment(Type, ID);
    }
    if (Transform* parent = transform().parent())
        for (Transform* sibling : parent->children())
            if (auto* entry = sibling->gameObject().GetComponent<gx_AttachmentInfoButton>())
                if (Button* button = entry->m_Button.get()) button->interactable = entry != this;
}

}  // namespace kora
