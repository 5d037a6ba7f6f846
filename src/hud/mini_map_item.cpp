/*
 * Builds an icon in the minimap's panel at Start, then moves, sizes and turns it on each tick from
 * where the map camera sees the target. Start keeps references to the map and the icon, and the
 * later calls work through those, testing the icon reference before using it, so calls before
 * Start or after DestroyItem touch no icon. Enabling and disabling the object only shows and hides
 * the icon, while DestroyItem and OnDestroy end it through its own DestroyIcon.
 */
#include "hud/mini_map_item.h"

#include <cmath>

#include "hud/icon_item.h"
#include "hud/mini_map.h"
#include "hud/mini_map_utils.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace kora {

KORA_COMPONENT(gx_MiniMapItem) {
    d.Field("GraphicPrefab", &gx_MiniMapItem::GraphicPrefab);
    d.Field("Target", &gx_MiniMapItem::Target);
    d.Field("OffSet", &gx_MiniMapItem::OffSet);
    d.Field("Icon", &gx_MiniMapItem::Icon);
    d.Field("DeathIcon", &gx_MiniMapItem::DeathIcon);
    d.Field("IconColor", &gx_MiniMapItem::IconColor);
    d.Field("Size", &gx_MiniMapItem::Size);
    d.Field("ShowCircleArea", &gx_MiniMapItem::ShowCircleArea);
    d.Field("CircleAreaRadius", &gx_MiniMapItem::CircleAreaRadius);
    d.Field("CircleAreaColor", &gx_MiniMapItem::CircleAreaColor);
    d.Field("isInteractable", &gx_MiniMapItem::isInteractable);
    d.Field("InfoItem", &gx_MiniMapItem::InfoItem);
    d.Field("OffScreen", &gx_MiniMapItem::OffScreen);
    d.Field("BorderOffScreen", &gx_MiniMapItem::BorderOffScreen);
    d.Field("OffScreenSize", &gx_MiniMapItem::OffScreenSize);
    d.Field("RenderDelay", &gx_MiniMapItem::RenderDelay);
    d.Field("m_Effect", &gx_MiniMapItem::m_Effect);
}

void gx_MiniMapItem::Start() {
    started_ = true;
    if (!Target) Target = &transform();
    gx_MiniMap* map = gx_MiniMapUtils::GetMiniMap(0);
    if (map == nullptr) {
        Debug::LogWarning("You need a MiniMap in scene for use MiniMap Items.");
        return;
    }
    map_ = map;
    Transform* panel = map->MMUIRoot ? &map->MMUIRoot->transform() : nullptr;
    if (panel == nullptr) return;
    GameObject* made = CreateIcon(*panel);
    auto* item = made != nullptr ? made->GetComponent<gx_IconItem>() : nullptr;
    if (item == nullptr) return;
    icon_ = item;
    item->SetIcon(Icon);
    item->SetColor(IconColor);
    item->SetInteractable(isInteractable);
    item->SetEffect(static_cast<int>(m_Effect));
    item->SetInfo(InfoItem);
    if (ShowCircleArea) item->SetCircleArea(CircleAreaRadius, CircleAreaColor);
    if (RectTransform* r = item->rect()) r->sizeDelta = Vector2(Size, Size);
    item->SetVisibleAlpha(RenderDelay);
    // The key is the object's name, the same one DestroyItem erases by; a second item with an
    // equal name replaces the entry.
    map->ItemsList[gameObject().name()] = &made->transform();
}

GameObject* gx_MiniMapItem::CreateIcon(Transform& panel) {
    GameObject* made = nullptr;
    if (!GraphicPrefab.name.empty()) {
        InstantiateOptions o;
        o.parent = &panel;
        made = Instantiate(GraphicPrefab.name, o);
    }
    // Also reached when instantiating a named template yields no object, not just when no name is
    // set.
    if (made == nullptr) {
        // A plain icon when the content names no template.
        made = Runtime::Get().CreateGameObject("MiniMapIcon");
        made->transform().SetParent(&panel, false);
        made->AddComponent<RectTransform>();
        made->AddComponent<Image>()->raycastTarget = false;
    }
    if (made->GetComponent<gx_IconItem>() == nullptr) made->AddComponent<gx_IconItem>();
    made->SetName(gameObject().name() + " Icon");
    return made;
}

void gx_MiniMapItem::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // The first enable can come before Start, when no icon exists; later enables bring back the
    // one OnDisable hid.
    if (started_) ShowItem();
}

void gx_MiniMapItem::OnDisable() {
    HideItem();
    gx_ManagedBehaviour::OnDisable();
}

void gx_MiniMapItem::OnDestroy() {
    if (gx_IconItem* item = icon_.get()) item->DestroyIcon(false, DeathIcon);
    gx_ManagedBehaviour::OnDestroy();
}

void gx_MiniMapItem::OnUpdate() {
    gx_MiniMap* map = map_.get();
    gx_IconItem* item = icon_.get();
    Transform* target = Target.get();
    Camera* camera = map != nullptr ? map->MMCamera.get() : nullptr;
    RectTransform* r = item != nullptr ? item->rect() : nullptr;
    // Missing any of these leaves the icon at its last placement, size and turn.
    if (camera == nullptr || target == nullptr || r == nullptr || !map->MMUIRoot) return;
    const Rect panel = map->MMUIRoot->worldRect();
    // Only the panel's width and height matter, as the result is relative to its centre: in a 200
    // by 200 panel, viewport (0.75, 0.5) gives (50, 0).
    const Rect local(0, 0, panel.width, panel.height);
    Vector3 vp = camera->WorldToViewportPoint(target->position() + OffSet);
    onEdge_ = false;
    if (map->useCompassRotation) {
        // A circular map: beyond the rim, the icon sits on the rim in the item's direction from the target.
        position_ = gx_MiniMapUtils::CalculateMiniMapPosition(vp, local);
        if (position_.magnitude() > map->CompassSize) {
            // The offset is taken into camera axes and its depth dropped. With CompassSize 175, a
            // d of (30, 40, z) has direction (0.6, 0.8) and lands at (105, 140); a zero direction,
            // which can't be normalized, gives the centre.
            const Vector3 d = camera->transform().InverseTransformDirection(target->position() + OffSet -
                                                                            map->TargetPosition());
            // Looking down the map, the camera's x is the map's right and its y the map's up.
            const Vector2 dir(d.x, d.y);
            position_ = dir.sqrMagnitude() > 0 ? dir.normalized() * map->CompassSize : Vector2();
            onEdge_ = true;
        }
    } else {
        if (OffScreen) {
            // With a border of 0.01, viewport x 1.2 becomes 0.99, or 98 right of centre in a
            // 200-wide panel. The comparison must come before vp is overwritten, since a changed
            // coordinate is what marks the edge; a point behind the camera counts too.
            const float lo = BorderOffScreen, hi = 1 - BorderOffScreen;
            const float x = Mathf::Clamp(vp.x, lo, hi), y = Mathf::Clamp(vp.y, lo, hi);
            onEdge_ = x != vp.x || y != vp.y || vp.z < 0;
            vp.x = x, vp.y = y;
        }
        position_ = gx_MiniMapUtils::CalculateMiniMapPosition(vp, local);
    }
    r->anchoredPosition = position_;
    const float size = (onEdge_ ? OffScreenSize : Size) * map->IconMultiplier;
    // Closes a share of the gap per tick instead of jumping: at 0.02 s the share is 0.16, so going
    // from 20 to 10 starts with 18.4.
    r->sizeDelta = Vector2::Lerp(r->sizeDelta, Vector2(size, size), Time::deltaTime() * 8);
    // The picture turns with the map camera; an upright icon cancels nothing, a turning one follows the item.
    const float turn =
        map->RotationAlwaysFront ? 0.0f : camera->transform().eulerAngles().y - target->eulerAngles().y;
    r->transform().SetLocalEulerAngles(Vector3(0, 0, turn));
}

void gx_MiniMapItem::SetIcon(const std::string& sprite) {
    // Kept in the field as well, so a call made before Start still takes effect when Start builds
    // the icon.
    Icon = sprite;
    if (gx_IconItem* item = icon_.get()) item->SetIcon(sprite);
}

void gx_MiniMapItem::SetCircleArea(float radius, Color color) {
    CircleAreaRadius = radius;
    CircleAreaColor = color;
    if (gx_IconItem* item = icon_.get()) item->SetCircleArea(radius, color);
}

void gx_MiniMapItem::HideCircleArea() {
    if (gx_IconItem* item = icon_.get()) item->HideCircleArea();
}

void gx_MiniMapItem::HideItem() {
    if (gx_IconItem* item = icon_.get()) item->gameObject().SetActive(false);
}

void gx_MiniMapItem::ShowItem() {
    if (gx_IconItem* item = icon_.get()) item->gameObject().SetActive(true);
}

void gx_MiniMapItem::DestroyItem(bool inmediate) {
    gx_IconItem* item = icon_.get();
    if (item == nullptr) {
        Debug::LogWarning("Graphic Item of " + gameObject().name() + " not exist in scene");
        return;
    }
    if (gx_MiniMap* map = map_.get()) map->ItemsList.erase(gameObject().name());
    item->DestroyIcon(inmediate, DeathIcon);
    // With the reference cleared, OnUpdate stops placing the icon and OnDestroy doesn't destroy it
    // a second time.
    icon_.reset();
}

}  // namespace kora
