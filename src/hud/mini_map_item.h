#pragma once
// On a marked object: puts an icon for it on the scene's minimap and keeps it at the object's place on the
// map, stuck to the map's edge (or rim) when the object lies outside it.

#include <string>

#include "core/managed_behaviour.h"
#include "hud/icon_item.h"
#include "platform/engine/field_codec.h"

namespace kora {

class gx_MiniMap;

class gx_MiniMapItem : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_MiniMapItem)

    enum class ItemEffect { Pulsing = 0, Fade = 1, None = 2 };

    TemplateRef GraphicPrefab;
    Ref<Transform> Target;
    Vector3 OffSet;
    std::string Icon;
    std::string DeathIcon;
    Color IconColor{1, 1, 1, 0.9f};
    float Size = 20;
    bool ShowCircleArea = false;
    float CircleAreaRadius = 10;
    Color CircleAreaColor{1, 1, 1, 0.9f};
    bool isInteractable = true;
    std::string InfoItem = "Info Icon here";
    bool OffScreen = true;
    float BorderOffScreen = 0.01f;
    float OffScreenSize = 10;
    float RenderDelay = 0.3f;
    ItemEffect m_Effect = ItemEffect::None;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

    void SetIcon(const std::string& sprite);
    void SetCircleArea(float radius, Color color);
    void HideCircleArea();
    void HideItem();
    void ShowItem();
    void DestroyItem(bool inmediate);

    gx_IconItem* icon() const { return icon_.get(); }
    // The icon's last placement relative to the panel's centre, and whether it rests on the edge (or rim).
    Vector2 iconPosition() const { return position_; }
    bool offScreen() const { return onEdge_; }

  private:
    GameObject* CreateIcon(Transform& panel);
    Ref<gx_MiniMap> map_;
    Ref<gx_IconItem> icon_;
    Vector2 position_;
    bool onEdge_ = false;
    bool started_ = false;
};

}  // namespace kora
