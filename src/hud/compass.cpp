/*
 * Turns the view's direction into a heading and slides labels and mark icons along a strip by
 * their angle from that direction. Marks arrive, leave and are shown or hidden through the
 * CompassMarkEvent hub, to which the strip subscribes while enabled; OnUpdate then places whatever
 * is in Marks. Labels and marks compute their offsets differently but share Place, which turns
 * degrees into a position and an alpha.
 */
#include "hud/compass.h"

#include <cmath>

#include "hud/compass_mark_event.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace kora {

KORA_COMPONENT(gx_Compass) {
    d.Field("m_CompassType", &gx_Compass::m_CompassType);
    d.Field("FadeEdges", &gx_Compass::FadeEdges);
    d.Field("Space", &gx_Compass::Space);
    d.Field("FadeAmount", &gx_Compass::FadeAmount);
    d.Field("FadeCurve", &gx_Compass::FadeCurve);
    d.Field("Panel", &gx_Compass::Panel);
    d.Field("MarkPrefab", &gx_Compass::MarkPrefab);
    d.Field("DegreeText", &gx_Compass::DegreeText);
    d.Field("UIDregres", &gx_Compass::UIDregres);
    d.Field("CircularRadious", &gx_Compass::CircularRadious);
    d.Field("CameraView", &gx_Compass::CameraView);
}

void gx_Compass::Start() {
    Alphas.clear();
    for (const Ref<RectTransform>& label : UIDregres) {
        RectTransform* r = label.get();
        CanvasGroup* group = r != nullptr ? r->GetComponent<CanvasGroup>() : nullptr;
        if (r != nullptr && group == nullptr) group = r->gameObject().AddComponent<CanvasGroup>();
        // A null label still adds a null entry, so Alphas keeps the same indices as UIDregres.
        Alphas.emplace_back(group);
    }
}

void gx_Compass::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    CompassMarkEvent::CompassMarkAction().Add(this, [this](const CompassMark& m) { OnNewMark(m); });
    CompassMarkEvent::ChangeCompassCameraAction().Add(
        this, [this](const Ref<Transform>& view) { CameraView = view; });
    CompassMarkEvent::ActionDestroyMark().Add(this,
                                              [this](const Ref<Transform>& t) { OnDestroyMark(t.get()); });
    CompassMarkEvent::ActionShowMark().Add(
        this, [this](const Ref<Transform>& t, bool show) { OnShowMark(t.get(), show); });
}

void gx_Compass::OnDisable() {
    // The subscribed lambdas hold this, so they are dropped by owner before the component goes
    // inactive.
    CompassMarkEvent::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_Compass::OnUpdate() {
    Transform* view = CameraView.get();
    if (view == nullptr) {
        Camera* main = Camera::main();
        view = main != nullptr ? &main->transform() : nullptr;
    }
    if (view == nullptr) return;
    const Vector3 forward = Horizontal(view->forward());
    Angle = Vector3::Angle(Vector3::forward, forward);
    // Vector3::Angle is unsigned, 0 to 180, so the cross product supplies the side. Facing left of
    // world forward gives a negative y: a quarter turn left is -90 here and 270 in the text.
    if (Vector3::Cross(Vector3::forward, forward).y < 0) Angle = -Angle;
    int shown = Mathf::RoundToInt(Angle < 0 ? Angle + 360 : Angle);
    // Rounding can reach 360, as 359.7 does, and that must read as 0.
    if (shown >= 360) shown -= 360;
    // The text is rebuilt only when the whole degree changes. The initial -1 matches no heading,
    // so the first update writes it.
    if (shown != shownHeading_) {
        shownHeading_ = shown;
        if (Text* text = DegreeText.get()) text->text = std::to_string(shown);
    }
    for (size_t i = 0; i < UIDregres.size(); ++i) {
        if (RectTransform* label = UIDregres[i].get())
            Place(*label, i < Alphas.size() ? Alphas[i].get() : nullptr, LabelOffset(static_cast<int>(i)));
    }
    for (size_t i = 0; i < Marks.size();) {
        CompassMark& mark = Marks[i];
        Transform* target = mark.Target.get();
        if (target == nullptr) {
            if (RectTransform* ui = mark.MarkUI.get()) Destroy(&ui->gameObject());
            // After an erase the next mark sits at index i, so i is not advanced.
            Marks.erase(Marks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (RectTransform* ui = mark.MarkUI.get())
            Place(*ui, mark.Alpha.get(), MarkOffset(*view, target->position()));
        ++i;
    }
}

float gx_Compass::LabelOffset(int i) const {
    const int n = static_cast<int>(UIDregres.size());
    if (n == 0) return 0;
    const int step = 360 / n;
    // The first half of the labels runs clockwise from 0, the rest counterclockwise. With 8 labels
    // the step is 45: label 2 stands at 90, label 4 at 180, label 5 at -45 and label 7 at -135,
    // each less Angle.
    float value =
        i <= n / 2 ? static_cast<float>(i * step) - Angle : -Angle - static_cast<float>(step * (i - n / 2));
    // One turn is enough, as Angle lies within -180 to 180. For label 4 and Angle -90, 180 + 90 =
    // 270 becomes -90.
    if (value > 180) value -= 360;
    if (value < -180) value += 360;
    return value;
}

float gx_Compass::MarkOffset(const Transform& view, Vector3 target) {
    const Vector3 forward = Horizontal(view.forward());
    const Vector3 to = Horizontal(target - view.position());
    // A target straight above or below, or a view looking straight up or down, has no horizontal
    // direction; the mark then sits in the middle.
    if (to.sqrMagnitude() < 1e-8f || forward.sqrMagnitude() < 1e-8f) return 0;
    return Vector3::SignedAngle(forward, to, Vector3::up);
}

void gx_Compass::Place(RectTransform& ui, CanvasGroup* alpha, float value) const {
    const float along = value * Space;
    // Only the axis along the strip is set; the other keeps its layout value. With Space 2, an
    // offset of 45 degrees lands at 90 units.
    ui.anchoredPosition = m_CompassType == CompassType::Horizontal ? Vector2(along, ui.anchoredPosition.y)
                                                                   : Vector2(ui.anchoredPosition.x, along);
    if (FadeEdges && alpha != nullptr) {
        // FadeAmount 0.5 gives a span of 90 degrees, so an offset of 45 evaluates the curve at 0.5
        // and one of 90 at 0. At FadeAmount 1 the span is 0, and the check avoids dividing by it.
        const float span = (1 - FadeAmount) * 180;
        alpha->alpha = Mathf::Clamp01(FadeCurve.Evaluate(span > 0 ? 1 - std::abs(value) / span : 0));
    }
}

Vector3 gx_Compass::Horizontal(Vector3 v) {
    v.y = 0;
    return v.sqrMagnitude() > 0 ? v.normalized() : v;
}

void gx_Compass::OnNewMark(const CompassMark& mark) {
    Transform* target = mark.Target.get();
    if (target == nullptr) return;
    // One mark per target: a repeated registration is ignored and the first icon and color stay.
    for (const CompassMark& m : Marks)
        if (m.Target.get() == target) return;
    CompassMark added = mark;
    RectTransform* panel = Panel.get();
    // Without a panel the mark is still recorded, but with no icon to place, show or destroy.
    if (panel != nullptr) {
        GameObject* made = nullptr;
        if (!MarkPrefab.name.empty()) {
            InstantiateOptions o;
            o.parent = &panel->transform();
            made = Instantiate(MarkPrefab.name, o);
        }
        if (made == nullptr) {
            // A plain icon when the content names no template.
            made = Runtime::Get().CreateGameObject("CompassMark");
            made->transform().SetParent(&panel->transform(), false);
            made->AddComponent<RectTransform>()->sizeDelta = Vector2(24, 24);
        }
        made->SetName(target->gameObject().name() + " Mark");
        Image* image = made->GetComponent<Image>();
        if (image == nullptr) image = made->AddComponent<Image>();
        image->sprite = mark.Icon;
        image->color = mark.IconColor;
        // Keeps the icon from catching pointer input meant for UI beneath it.
        image->raycastTarget = false;
        CanvasGroup* group = made->GetComponent<CanvasGroup>();
        if (group == nullptr) group = made->AddComponent<CanvasGroup>();
        added.MarkUI = made->GetComponent<RectTransform>();
        added.Alpha = group;
    }
    Marks.push_back(std::move(added));
}

void gx_Compass::OnDestroyMark(Transform* target) {
    for (size_t i = 0; i < Marks.size(); ++i) {
        if (Marks[i].Target.get() != target) continue;
        if (RectTransform* ui = Marks[i].MarkUI.get()) Destroy(&ui->gameObject());
        Marks.erase(Marks.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Hiding deactivates the icon but keeps the mark in the list, so showing it again needs no new
// registration.
void gx_Compass::OnShowMark(Transform* target, bool show) {
    for (CompassMark& m : Marks) {
        if (m.Target.get() != target) continue;
        if (RectTransform* ui = m.MarkUI.get()) ui->gameObject().SetActive(show);
    }
}

}  // namespace kora
