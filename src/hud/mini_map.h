#pragma once
// The match HUD's minimap: an orthographic overhead camera that follows the local player (or shows a fixed
// world view) and draws into a UI panel, with a picture plane of the map under it, zoom keys whose height
// is stored under "MinimapCameraHeight", a full-screen mode, dragging and a hit flash. Items on marked
// objects (gx_MiniMapItem) put their icons under the panel.

#include <map>
#include <string>

#include "core/managed_behaviour.h"
#include "hud/mm_item_info.h"
#include "platform/engine/field_codec.h"
#include "platform/media/key_code.h"

namespace kora {

class Animator;
class Camera;
class GameObject;
class Image;
class RectTransform;
class Text;
class gx_GameManager;
class gx_MiniMapItem;

class gx_MiniMap : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_MiniMap)

    enum class RenderType { RealTime = 0, Picture = 1 };
    enum class RenderMode { Mode2D = 0, Mode3D = 1 };
    enum class MapType { Target = 0, World = 1 };

    static constexpr const char* MMHeightKey = "MinimapCameraHeight";

    // State shared by the scene's minimap code (per runtime).
    struct Statics {
        bool isFullScreen = false;
        Ref<Camera> MiniMapCamera;
        Ref<RectTransform> MapUIRoot;
    };
    static Statics& Shared();

    Ref<Transform> m_Target;
    std::string LevelName;
    int MiniMapLayer = 10;
    KeyCode ToogleKey = KeyCode::E;
    Ref<Camera> MMCamera;
    RenderType m_Type = RenderType::Picture;
    RenderMode m_Mode = RenderMode::Mode2D;
    MapType m_MapType = MapType::Target;
    bool Ortographic2D = false;
    float IconMultiplier = 1.0f;
    int scrollSensitivity = 3;
    float DefaultHeight = 30;
    float maxHeight = 80;
    float minHeight = 5;
    KeyCode IncreaseHeightKey = KeyCode::KeypadPlus;
    KeyCode DecreaseHeightKey = KeyCode::KeypadMinus;
    float LerpHeight = 8;
    bool useCompassRotation = false;
    float CompassSize = 175;
    bool RotationAlwaysFront = true;
    bool DynamicRotation = true;
    bool SmoothRotation = true;
    float LerpRotation = 8;
    bool ShowLevelName = true;
    bool ShowPanelInfo = true;
    float HitEffectSpeed = 1.5f;
    Vector3 FullMapPosition, FullMapRotation, FullMapSize;
    Vector3 MiniMapPosition, MiniMapRotation, MiniMapSize;
    float LerpTransition = 7;
    bool CanDragMiniMap = true;
    bool DragOnlyOnFullScreen = true;
    bool ResetOffSetOnChange = true;
    Vector2 DragMovementSpeed{0.5f, 0.35f};
    Vector2 MaxOffSetPosition{1000, 1000};
    std::string MapTexture;
    Color TintColor{1, 1, 1, 0.9f};
    Color SpecularColor{1, 1, 1, 0.9f};
    Color EmessiveColor{0, 0, 0, 0.9f};
    float EmissionAmount = 1.0f;
    TemplateRef MapPlane;
    Ref<RectTransform> WorldSpace;
    Ref<RectTransform> MMUIRoot;
    Ref<Image> PlayerIcon;
    // Authoring parts: the mode button (an animator, with the level name's text), the info panel and the
    // hit flash's animator. Each is optional.
    Ref<Animator> ModeButton;
    Ref<Text> LevelNameText;
    Ref<Animator> PanelInfo;
    Ref<Animator> HitEffectAnimator;
    std::map<std::string, Ref<Transform>, std::less<>> ItemsList;

    // Runtime.
    Vector3 DragOffset;
    bool DefaultRotationMode = true;
    Quaternion DeafultMapRot;
    bool DefaultRotationCircle = false;
    Ref<GameObject> plane;
    float defaultYCameraPosition = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnUpdate() override;

    void ToggleSize();
    // true raises the camera (zooms out) by `scrollSensitivity` up to `maxHeight`, false lowers it down to
    // `minHeight`; the new height is stored in Target mode.
    void ChangeHeight(bool b);
    void GoToTarget();
    void SetDragPosition(Vector3 pos);
    void DoHitEffect();
    gx_MiniMapItem* CreateNewItem(const gx_MMItemInfo& item);
    void ResetMapRotation();
    void RotationMap(bool mode);
    void ChangeMapSize(bool fullscreen);
    void SetTarget(GameObject* target);
    void SetMapTexture(const std::string& texture);

    // The followed position (zero without a target).
    Vector3 TargetPosition() const;
    bool hasPlaneCorrection() const { return planeDistanceRecorded_; }

  private:
    void CreateMapPlane();
    void Inputs();
    void PositionControl(Camera& camera, Transform& target);
    void RotationControl(Camera& camera, Transform& target);
    void MapSize();
    void UpdateHeight(Camera& camera);
    float StoredHeight() const;
    void ShowModeButtons(int state);

    Ref<gx_GameManager> manager_;
    float startHeight_ = 30;
    float planeGap_ = 0;
    bool planeDistanceRecorded_ = false;
    float mapYaw_ = 0;
};

}  // namespace kora
