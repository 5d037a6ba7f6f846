#pragma once
// The icon of one minimap item under the map panel: its image, an optional circle area and info text, and a
// canvas group that fades it in after the item's render delay.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Animator;
class CanvasGroup;
class Image;
class RectTransform;
class Text;

class gx_IconItem : public Component {
  public:
    Ref<Image> TargetGraphic;
    Ref<Image> CircleAreaRect;
    Ref<Text> InfoText;
    Ref<CanvasGroup> m_CanvasGroup;
    Ref<Animator> m_Animator;
    float DestroyDelay = 1.0f;  // the death icon shows this long before the icon goes

    void Awake() override;

    void SetIcon(const std::string& sprite);
    void SetColor(Color color);
    void SetInfo(const std::string& info);
    void SetInteractable(bool interactable);
    void SetEffect(int effect);
    void SetCircleArea(float radius, Color color);
    void HideCircleArea();
    void SetVisibleAlpha(float delay);
    void DestroyIcon(bool immediate, const std::string& deathIcon);
    RectTransform* rect() const;
};

}  // namespace kora
