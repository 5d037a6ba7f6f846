#pragma once
// The HUD's compass strip: the heading in degrees, tick labels spread over 360 degrees that slide along the
// strip as the view turns, and icons of marked objects at the signed horizontal angle they lie at, faded
// towards the strip's ends. The reference view is the announced one (gx_CompassMagnet) or the main camera.

#include <vector>

#include "core/managed_behaviour.h"
#include "hud/compass_mark_record.h"
#include "platform/engine/field_codec.h"

namespace kora {

class CanvasGroup;
class RectTransform;
class Text;

class gx_Compass : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_Compass)

    enum class CompassType { Horizontal = 0, Vertical = 1 };

    CompassType m_CompassType = CompassType::Horizontal;
    bool FadeEdges = true;
    float Space = 2.0f;  // UI units per degree
    float FadeAmount = 0.5f;
    AnimationCurve FadeCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Ref<RectTransform> Panel;
    TemplateRef MarkPrefab;
    Ref<Text> DegreeText;
    std::vector<Ref<RectTransform>> UIDregres;
    float CircularRadious = 114;
    std::vector<Ref<CanvasGroup>> Alphas;
    Ref<Transform> CameraView;
    float Angle = 0;
    std::vector<CompassMark> Marks;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // The heading shown, 0–359.
    int heading() const { return shownHeading_; }
    // Where label i sits, in degrees of offset from the strip's middle, for the current Angle.
    float LabelOffset(int i) const;
    // The signed horizontal angle from the view's forward to `target` (positive to the right).
    static float MarkOffset(const Transform& view, Vector3 target);

  private:
    void OnNewMark(const CompassMark& mark);
    void OnDestroyMark(Transform* target);
    void OnShowMark(Transform* target, bool show);
    void Place(RectTransform& ui, CanvasGroup* alpha, float value) const;
    static Vector3 Horizontal(Vector3 v);

    int shownHeading_ = -1;
};

}  // namespace kora
