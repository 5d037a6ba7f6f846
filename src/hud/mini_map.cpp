/*
 * Runs the minimap: a camera looking at the level, the UI panel that frames it, and the player's
 * arrow. Keys, toggles and drags mostly change goals such as DefaultHeight, DragOffset and the
 * shared full-screen flag, while OnUpdate moves the camera and panel towards them a little each
 * frame. Start records the panel's initial layout and rotation settings, which later serve as the
 * state to return to from full screen. In Picture mode a textured plane is created for the camera
 * to view.
 */
#include "hud/mini_map.h"

#include "core/event_handler.h"
#include "hud/mini_map_item.h"
#include "hud/mini_map_utils.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace kora {

KORA_COMPONENT(gx_MiniMap) {
    d.Field("m_Target", &gx_MiniMap::m_Target);
    d.Field("LevelName", &gx_MiniMap::LevelName);
    d.Field("MiniMapLayer", &gx_MiniMap::MiniMapLayer);
    d.Field("ToogleKey", &gx_MiniMap::ToogleKey);
    d.Field("MMCamera", &gx_MiniMap::MMCamera);
    d.Field("m_Type", &gx_MiniMap::m_Type);
    d.Field("m_Mode", &gx_MiniMap::m_Mode);
    d.Field("m_MapType", &gx_MiniMap::m_MapType);
    d.Field("Ortographic2D", &gx_MiniMap::Ortographic2D);
    d.Field("IconMultiplier", &gx_MiniMap::IconMultiplier);
    d.Field("scrollSensitivity", &gx_MiniMap::scrollSensitivity);
    d.Field("DefaultHeight", &gx_MiniMap::DefaultHeight);
    d.Field("maxHeight", &gx_MiniMap::maxHeight);
    d.Field("minHeight", &gx_MiniMap::minHeight);
    d.Field("IncreaseHeightKey", &gx_MiniMap::IncreaseHeightKey);
    d.Field("DecreaseHeightKey", &gx_MiniMap::DecreaseHeightKey);
    d.Field("LerpHeight", &gx_MiniMap::LerpHeight);
    d.Field("useCompassRotation", &gx_MiniMap::useCompassRotation);
    d.Field("CompassSize", &gx_MiniMap::CompassSize);
    d.Field("RotationAlwaysFront", &gx_MiniMap::RotationAlwaysFront);
    d.Field("DynamicRotation", &gx_MiniMap::DynamicRotation);
    d.Field("SmoothRotation", &gx_MiniMap::SmoothRotation);
    d.Field("LerpRotation", &gx_MiniMap::LerpRotation);
    d.Field("ShowLevelName", &gx_MiniMap::ShowLevelName);
    d.Field("ShowPanelInfo", &gx_MiniMap::ShowPanelInfo);
    d.Field("HitEffectSpeed", &gx_MiniMap::HitEffectSpeed);
    d.Field("FullMapPosition", &gx_MiniMap::FullMapPosition);
    d.Field("FullMapRotation", &gx_MiniMap::FullMapRotation);
    d.Field("FullMapSize", &gx_MiniMap::FullMapSize);
    d.Field("LerpTransition", &gx_MiniMap::LerpTransition);
    d.Field("CanDragMiniMap", &gx_MiniMap::CanDragMiniMap);
    d.Field("DragOnlyOnFullScreen", &gx_MiniMap::DragOnlyOnFullScreen);
    d.Field("ResetOffSetOnChange", &gx_MiniMap::ResetOffSetOnChange);
    d.Field("DragMovementSpeed", &gx_MiniMap::DragMovementSpeed);
    d.Field("MaxOffSetPosition", &gx_MiniMap::MaxOffSetPosition);
    d.Field("MapTexture", &gx_MiniMap::MapTexture);
    d.Field("TintColor", &gx_MiniMap::TintColor);
    d.Field("SpecularColor", &gx_MiniMap::SpecularColor);
    d.Field("EmessiveColor", &gx_MiniMap::EmessiveColor);
    d.Field("EmissionAmount", &gx_MiniMap::EmissionAmount);
    d.Field("MapPlane", &gx_MiniMap::MapPlane);
    d.Field("WorldSpace", &gx_MiniMap::WorldSpace);
    d.Field("MMUIRoot", &gx_MiniMap::MMUIRoot);
    d.Field("PlayerIcon", &gx_MiniMap::PlayerIcon);
    d.Field("ModeButton", &gx_MiniMap::ModeButton);
    d.Field("LevelNameText", &gx_MiniMap::LevelNameText);
    d.Field("PanelInfo", &gx_MiniMap::PanelInfo);
    d.Field("HitEffectAnimator", &gx_MiniMap::HitEffectAnimator);
}

// This state belongs to the runtime and not to the component, which is why Start has to reset the
// full-screen flag.
gx_MiniMap::Statics& gx_MiniMap::Shared() {
    return Runtime::Get().Service<Statics>();
}

void gx_MiniMap::Awake() {
    gx_ManagedBehaviour::Awake();
    manager_ = gx_GameManager::Instance();
}

void gx_MiniMap::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // Points the map at the new player object on each spawn, since the object followed before may
    // be gone. The manager is looked up when the event fires, so one created later is still found.
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] {
        if (gx_GameManager* manager = gx_GameManager::Instance()) {
            if (GameObject* player = manager->OurPlayer.get()) m_Target = &player->transform();
        }
    });
}

void gx_MiniMap::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_MiniMap::Start() {
    // Second attempt, in case the manager did not exist yet during Awake.
    if (!manager_) manager_ = gx_GameManager::Instance();
    Statics& shared = Shared();
    shared.isFullScreen = false;
    // The layout set in the scene becomes the small-map goal for MapSize, so it has to be read
    // before the first update moves the panel.
    if (RectTransform* root = MMUIRoot.get()) {
        MiniMapSize = Vector3(root->sizeDelta.x, root->sizeDelta.y, 0);
        MiniMapPosition = Vector3(root->anchoredPosition.x, root->anchoredPosition.y, 0);
        MiniMapRotation = root->transform().localEulerAngles();
    }
    shared.MiniMapCamera = MMCamera;
    shared.MapUIRoot = MMUIRoot;
    // ToggleSize turns both options off for full screen and restores them from these copies.
    DefaultRotationMode = DynamicRotation;
    DefaultRotationCircle = useCompassRotation;
    if (Camera* camera = MMCamera.get()) DeafultMapRot = camera->transform().rotation();
    // Saved before DefaultHeight is overwritten below, because StoredHeight falls back on it when
    // no height has been saved.
    startHeight_ = DefaultHeight;
    if (m_Type == RenderType::Picture) CreateMapPlane();
    if (m_Mode == RenderMode::Mode3D) {
        Camera* main = Camera::main() != nullptr ? Camera::main() : Camera::current();
        // The canvas may sit on the panel itself or on one of its parents.
        Canvas* canvas = MMUIRoot ? MMUIRoot->GetComponent<Canvas>() : nullptr;
        if (canvas == nullptr && MMUIRoot) canvas = MMUIRoot->gameObject().GetComponentInParent<Canvas>();
        if (main != nullptr && canvas != nullptr) {
            canvas = canvas->rootCanvas();
            canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
            canvas->worldCamera = main;
            // The near plane must lie closer than the canvas, here 0.03 against 0.1, or the camera
            // would clip the UI away.
            main->nearClipPlane = 0.03f;
            canvas->planeDistance = 0.1f;
        } else {
            Debug::LogWarning("Not to have found a camera to configure,please assign this.");
        }
    }
    // A map of type Target keeps the arrow and takes the player's saved zoom. For the other types
    // the target gets a map item with the arrow's sprite and colour, and the arrow itself is
    // hidden so the player isn't marked twice.
    if (m_MapType == MapType::Target) {
        DefaultHeight = StoredHeight();
    } else if (Transform* target = m_Target.get()) {
        gx_MMItemInfo info;
        info.Target = target;
        if (Image* icon = PlayerIcon.get()) {
            info.Icon = icon->sprite;
            info.IconColor = icon->color;
            icon->gameObject().SetActive(false);
        }
        CreateNewItem(info);
    }
}

// Checks the layer name and the texture before touching the camera, so an incomplete setup leaves
// its culling mask as it was.
void gx_MiniMap::CreateMapPlane() {
    const std::string layerName = LayerMask::LayerToName(MiniMapLayer);
    if (layerName.empty()) {
        Debug::LogError("MiniMap Layer is null, please assign it in the inspector.");
        return;
    }
    if (MapTexture.empty()) {
        Debug::LogError("Map Texture has not been allocated.");
        return;
    }
    Camera* camera = MMCamera.get();
    // One bit per layer: layer 10 gives 1 << 10 = 1024, so the camera draws only that layer, the
    // one the plane is put on below.
    if (camera != nullptr) camera->cullingMask = 1 << MiniMapLayer;
    const RectTransform* area = WorldSpace.get();
    const Vector3 at = area != nullptr ? area->transform().localPosition() : Vector3();
    GameObject* made = MapPlane.name.empty() ? nullptr : Instantiate(MapPlane.name, at, Quaternion::identity);
    if (made == nullptr) return;
    plane = made;
    // An area of 500 by 300 gives a scale of 50 by 30, which covers it when the plane mesh is 10
    // units wide at scale 1.
    if (area != nullptr)
        made->transform().SetLocalScale(Vector3(area->sizeDelta.x / 10, 1, area->sizeDelta.y / 10));
    if (auto* renderer = made->GetComponent<MeshRenderer>()) {
        Material& m = renderer->material();
        m.SetMainTexture(MapTexture);
        m.SetColor(TintColor);
        m.SetColor("_SpecColor", SpecularColor);
        m.SetColor("_EmissionColor", EmessiveColor);
        m.SetFloat("_EmissionAmount", EmissionAmount);
    }
    made->SetLayer(MiniMapLayer);
    made->SetActive(false);
    made->SetActive(true);
    // The height gap between camera and plane is measured once, after two seconds; until then
    // PositionControl leaves the plane where it was created. Camera and plane are checked again
    // because either may be gone by that time.
    Invoke("RecordPlaneGap", 2.0f, [this] {
        Camera* cam = MMCamera.get();
        GameObject* p = plane.get();
        if (cam == nullptr || p == nullptr) return;
        defaultYCameraPosition = cam->transform().position().y;
        planeGap_ = defaultYCameraPosition - p->transform().position().y;
        planeDistanceRecorded_ = true;
    });
}

// Without a camera or a target the whole update is skipped, keys included. Inputs comes first, so
// a toggle or zoom already affects the goals used in the same frame.
void gx_MiniMap::OnUpdate() {
    Camera* camera = MMCamera.get();
    Transform* target = m_Target.get();
    if (camera == nullptr || target == nullptr) return;
    Inputs();
    PositionControl(*camera, *target);
    RotationControl(*camera, *target);
    MapSize();
    UpdateHeight(*camera);
}

void gx_MiniMap::Inputs() {
    if (Input::GetKeyDown(ToogleKey)) ToggleSize();
    if (Input::GetKeyDown(DecreaseHeightKey)) ChangeHeight(true);
    if (Input::GetKeyDown(IncreaseHeightKey)) ChangeHeight(false);
}

void gx_MiniMap::PositionControl(Camera& camera, Transform& target) {
    // Only this type follows the target; for the others the camera stays where it was placed.
    if (m_MapType == MapType::Target) {
        const Vector3 t = target.position();
        // With maxHeight 80 and minHeight 20, top is 90. A target at height 5 then puts the camera
        // at y = 2 * 5 + 90 = 100; in the 2D case a target at z = 0 puts it at z = -90.
        const float top = maxHeight + minHeight * 0.5f;
        Vector3 wanted = Ortographic2D ? Vector3(t.x, t.y, 2 * t.z - top) : Vector3(t.x, 2 * t.y + top, t.z);
        wanted.x += DragOffset.x;
        // The second drag axis follows the plane being viewed: x and y in 2D, x and z otherwise.
        if (Ortographic2D)
            wanted.y += DragOffset.z;
        else
            wanted.z += DragOffset.z;
        Transform& ct = camera.transform();
        // Covers a share of the remaining distance each frame, about a sixth at 60 frames per
        // second, so the camera glides after the target.
        ct.SetPosition(Vector3::Lerp(ct.position(), wanted, Time::deltaTime() * 10));
    }
    if (Image* arrow = PlayerIcon.get(); arrow != nullptr && MMUIRoot) {
        if (auto* rect = arrow->GetComponent<RectTransform>()) {
            // Only the panel's width and height are passed on, with the origin at zero, so the
            // arrow's place does not depend on where the panel stands on screen.
            const Rect panel = MMUIRoot->worldRect();
            rect->anchoredPosition = gx_MiniMapUtils::CalculateMiniMapPosition(
                camera.WorldToViewportPoint(target.position()), Rect(0, 0, panel.width, panel.height));
        }
    }
    // Keeps the recorded gap: with a gap of 200, a camera that rises to 250 takes the plane to 50.
    if (GameObject* p = plane.get(); p != nullptr && planeDistanceRecorded_) {
        const Vector3 at = p->transform().position();
        p->transform().SetPosition(Vector3(at.x, camera.transform().position().y - planeGap_, at.z));
    }
}

// Either the map turns or the arrow does. With dynamic rotation the camera takes the target's yaw
// and the arrow stays upright; otherwise the camera holds its starting rotation and the arrow
// turns.
void gx_MiniMap::RotationControl(Camera& camera, Transform& target) {
    RectTransform* arrow = PlayerIcon ? PlayerIcon->GetComponent<RectTransform>() : nullptr;
    const float yaw = target.eulerAngles().y;
    if (DynamicRotation && m_MapType != MapType::World) {
        // Smoothing eases along the shorter way round, so a turn across north never spins the long way.
        mapYaw_ = SmoothRotation ? Mathf::LerpAngle(mapYaw_, yaw, Time::deltaTime() * LerpRotation) : yaw;
        camera.transform().SetRotation(Quaternion::Euler(90, mapYaw_, 0));
        if (arrow != nullptr) arrow->transform().SetLocalEulerAngles(Vector3());
    } else {
        camera.transform().SetRotation(DeafultMapRot);
        // The sign flips because a positive UI angle turns counter-clockwise while yaw turns
        // clockwise seen from above: facing 90 degrees gives -90, an arrow pointing right.
        if (arrow != nullptr) arrow->transform().SetLocalEulerAngles(Vector3(0, 0, -yaw));
    }
}

// Eases the panel towards the full or small layout, chosen afresh each frame from the shared flag.
// A toggle in the middle of a transition therefore turns back smoothly from wherever the panel is.
void gx_MiniMap::MapSize() {
    RectTransform* root = MMUIRoot.get();
    if (root == nullptr) return;
    const bool full = Shared().isFullScreen;
    const Vector3 size = full ? FullMapSize : MiniMapSize;
    const Vector3 position = full ? FullMapPosition : MiniMapPosition;
    const Vector3 rotation = full ? FullMapRotation : MiniMapRotation;
    const float t = Time::deltaTime() * LerpTransition;
    root->sizeDelta = Vector2::Lerp(root->sizeDelta, Vector2(size.x, size.y), t);
    root->anchoredPosition = Vector2::Lerp(root->anchoredPosition, Vector2(position.x, position.y), t);
    Transform& rt = root->transform();
    rt.SetLocalRotation(Quaternion::Slerp(rt.localRotation(), Quaternion::Euler(rotation), t));
}

void gx_MiniMap::UpdateHeight(Camera& camera) {
    // DefaultHeight acts as a zoom and not as a world position: a larger orthographic size shows
    // more of the level.
    camera.orthographicSize =
        Mathf::Lerp(camera.orthographicSize, DefaultHeight, Time::deltaTime() * LerpHeight);
}

float gx_MiniMap::StoredHeight() const {
    // Clamped on reading, since a saved value may lie outside the present limits: 120 with a
    // maxHeight of 80 gives 80.
    return Mathf::Clamp(PlayerPrefs::GetFloat(MMHeightKey, startHeight_), minHeight, maxHeight);
}

// Flips the shared flag first, because MapSize and SetDragPosition read it, then adjusts zoom,
// compass, rotation and buttons to match.
void gx_MiniMap::ToggleSize() {
    Statics& shared = Shared();
    shared.isFullScreen = !shared.isFullScreen;
    const bool full = shared.isFullScreen;
    if (full) {
        // Not written to PlayerPrefs, so leaving full screen can bring back the saved zoom through
        // StoredHeight.
        if (m_MapType == MapType::Target) DefaultHeight = maxHeight;
        useCompassRotation = false;
    } else {
        if (m_MapType == MapType::Target) DefaultHeight = StoredHeight();
        useCompassRotation = DefaultRotationCircle;
    }
    ChangeMapSize(full);
    if (ResetOffSetOnChange) GoToTarget();
    ShowModeButtons(full ? 1 : 2);
}

// Changes only the rotation; MapSize handles the panel's dimensions.
void gx_MiniMap::ChangeMapSize(bool fullscreen) {
    if (fullscreen) {
        // Dynamic rotation must be off, or the next RotationControl would turn the map with the
        // player again.
        RotationMap(false);
        ResetMapRotation();
    } else {
        RotationMap(DefaultRotationMode);
    }
}

// The state goes straight to the animators: 1 for full screen, 2 for the small map. An option that
// is switched off deactivates its object instead.
void gx_MiniMap::ShowModeButtons(int state) {
    if (Animator* button = ModeButton.get()) {
        if (!ShowLevelName) {
            button->gameObject().SetActive(false);
        } else {
            if (Text* label = LevelNameText.get()) label->text = LevelName;
            button->SetInteger("state", state);
        }
    }
    if (Animator* info = PanelInfo.get()) {
        if (!ShowPanelInfo)
            info->gameObject().SetActive(false);
        else
            info->SetInteger("show", state);
    }
}

// True raises the height and so shows more of the level, false lowers it. The limits hold: from 75
// with a step of 10 and a maxHeight of 80, the result is 80.
void gx_MiniMap::ChangeHeight(bool b) {
    const float step = static_cast<float>(scrollSensitivity);
    DefaultHeight = b ? std::min(DefaultHeight + step, maxHeight) : std::max(DefaultHeight - step, minHeight);
    // Saved only for the type that reads it back through StoredHeight.
    if (m_MapType == MapType::Target) PlayerPrefs::SetFloat(MMHeightKey, DefaultHeight);
}

void gx_MiniMap::GoToTarget() {
    // Only the goal is cleared; PositionControl then glides the camera back.
    DragOffset = Vector3();
}

// Accumulates drag movement, with the vertical part stored in z. Each axis is clamped to its own
// limit in both directions: an offset of 45 plus a move of 10 stops at a limit of 50.
void gx_MiniMap::SetDragPosition(Vector3 pos) {
    if (!CanDragMiniMap || (DragOnlyOnFullScreen && !Shared().isFullScreen)) return;
    DragOffset.x =
        Mathf::Clamp(DragOffset.x + pos.x * DragMovementSpeed.x, -MaxOffSetPosition.x, MaxOffSetPosition.x);
    DragOffset.z =
        Mathf::Clamp(DragOffset.z + pos.y * DragMovementSpeed.y, -MaxOffSetPosition.y, MaxOffSetPosition.y);
}

void gx_MiniMap::DoHitEffect() {
    Animator* hit = HitEffectAnimator.get();
    if (hit == nullptr) {
        Debug::LogWarning("Please assign Hit animator for play effect!");
        return;
    }
    hit->speed = HitEffectSpeed;
    // Starting at time 0 replays the effect from its beginning when hits follow each other
    // quickly.
    hit->Play("HitEffect", 0, 0);
}

// The item is added to the target's own object, so it lives and dies with it. Returns null when
// the target is missing, which callers have to check.
gx_MiniMapItem* gx_MiniMap::CreateNewItem(const gx_MMItemInfo& item) {
    Transform* target = item.Target.get();
    if (target == nullptr) return nullptr;
    auto* created = target->gameObject().AddComponent<gx_MiniMapItem>();
    created->Icon = item.Icon;
    created->IconColor = item.IconColor;
    created->Size = item.Size;
    return created;
}

void gx_MiniMap::ResetMapRotation() {
    if (Camera* camera = MMCamera.get()) camera->transform().SetRotation(Quaternion::Euler(90, 0, 0));
    // Reset along with the camera, so that smoothing resumes from north and not from an old
    // heading.
    mapYaw_ = 0;
}

void gx_MiniMap::RotationMap(bool mode) {
    DynamicRotation = mode;
}

// Null is allowed and halts the updates until a target is set again, for instance by the next
// spawn.
void gx_MiniMap::SetTarget(GameObject* target) {
    m_Target = target != nullptr ? &target->transform() : nullptr;
}

void gx_MiniMap::SetMapTexture(const std::string& texture) {
    // Stored even when no plane exists, so that one created later uses the new texture.
    MapTexture = texture;
    if (GameObject* p = plane.get()) {
        if (auto* renderer = p->GetComponent<MeshRenderer>()) renderer->material().SetMainTexture(texture);
    }
}

// Returns the origin when there is no target, which a caller can't tell from a target standing
// there.
Vector3 gx_MiniMap::TargetPosition() const {
    const Transform* t = m_Target.get();
    return t != nullptr ? t->position() : Vector3();
}

}  // namespace kora
