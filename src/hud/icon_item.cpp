/*
 * Controls one minimap icon through optional UI references: the setters skip a missing part
 * instead of failing. Awake fills in the image and canvas group and hides the icon, which stays
 * transparent until SetVisibleAlpha's delayed call runs. DestroyIcon ends it, either at once or
 * after showing a death icon.
 */
#include "hud/icon_item.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace kora {

KORA_COMPONENT(gx_IconItem) {
    d.Field("TargetGraphic", &gx_IconItem::TargetGraphic);
    d.Field("CircleAreaRect", &gx_IconItem::CircleAreaRect);
    d.Field("InfoText", &gx_IconItem::InfoText);
    d.Field("m_CanvasGroup", &gx_IconItem::m_CanvasGroup);
    d.Field("m_Animator", &gx_IconItem::m_Animator);
    d.Field("DestroyDelay", &gx_IconItem::DestroyDelay);
}

void gx_IconItem::Awake() {
    if (!TargetGraphic) TargetGraphic = GetComponent<Image>();
    if (!m_CanvasGroup) m_CanvasGroup = GetComponent<CanvasGroup>();
    // An existing group is preferred; one is added only when none was assigned or found, since
    // visibility depends on it.
    if (!m_CanvasGroup) m_CanvasGroup = gameObject().AddComponent<CanvasGroup>();
    m_CanvasGroup->alpha = 0;  // shown by SetVisibleAlpha
    if (Image* circle = CircleAreaRect.get()) circle->gameObject().SetActive(false);
}

void gx_IconItem::SetIcon(const std::string& sprite) {
    if (Image* image = TargetGraphic.get()) image->sprite = sprite;
}

void gx_IconItem::SetColor(Color color) {
    if (Image* image = TargetGraphic.get()) image->color = color;
}

void gx_IconItem::SetInfo(const std::string& info) {
    if (Text* text = InfoText.get()) text->text = info;
}

void gx_IconItem::SetInteractable(bool interactable) {
    if (CanvasGroup* group = m_CanvasGroup.get()) group->interactable = group->blocksRaycasts = interactable;
}

void gx_IconItem::SetEffect(int effect) {
    if (Animator* animator = m_Animator.get()) animator->SetInteger("Type", effect);
}

void gx_IconItem::SetCircleArea(float radius, Color color) {
    Image* circle = CircleAreaRect.get();
    if (circle == nullptr) return;
    circle->color = color;
    // The rectangle spans the diameter, so a radius of 30 gives a size of 60 by 60.
    if (auto* r = circle->GetComponent<RectTransform>()) r->sizeDelta = Vector2(radius * 2, radius * 2);
    circle->gameObject().SetActive(true);
}

void gx_IconItem::HideCircleArea() {
    if (Image* circle = CircleAreaRect.get()) circle->gameObject().SetActive(false);
}

void gx_IconItem::SetVisibleAlpha(float delay) {
    // The group is looked up when the delay ends, not when the call is scheduled, so losing it in
    // between is harmless.
    Invoke("ShowIcon", delay, [this] {
        if (CanvasGroup* group = m_CanvasGroup.get()) group->alpha = 1;
    });
}

void gx_IconItem::DestroyIcon(bool immediate, const std::string& deathIcon) {
    // With no death icon to show there is nothing to wait for, so the delay is skipped even when
    // immediate is false.
    if (immediate || deathIcon.empty()) {
        Destroy(&gameObject());
        return;
    }
    SetIcon(deathIcon);
    Destroy(&gameObject(), DestroyDelay);
}

RectTransform* gx_IconItem::rect() const {
    return GetComponent<RectTransform>();
}

}  // namespace kora
