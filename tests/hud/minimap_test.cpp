// The match HUD's minimap on Harbor: zoom keys and the stored height, full screen, dragging, the picture
// plane, the player arrow, and items of marked objects.
#include <gtest/gtest.h>

#include "hud/icon_item.h"
#include "hud/mini_map.h"
#include "hud/mini_map_item.h"
#include "hud/mini_map_utils.h"
#include "hud/mm_compass.h"
#include "match_cluster.h"
#include "platform/engine/engine.h"
#include "platform/engine/find.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/touch_driver.h"

namespace kora::test {
namespace {

// Drives the minimap of one client through keys, touches and direct calls, and reads the zoom,
// camera, panel and icons that result. Sizes and zoom ease towards their goals, so tests wait a
// second or more before they compare them. The zoom height is also kept in PlayerPrefs, which
// carries it over a map load and back from full screen. Some tests add a second map object, kept
// inactive until its fields are set, to try settings the match HUD does not use.
struct MiniMap : ::testing::Test {
    MatchCluster c{1};

    void SetUp() override {
        ASSERT_TRUE(c.StartAll(RoomSetup{}));
        c.JoinTeam(0, 1);
        c.StepSeconds(0.5f);
        ASSERT_NE(map(), nullptr);
    }
    gx_MiniMap* map() {
        return c.With(0, [] { return gx_MiniMapUtils::GetMiniMap(0); });
    }
    // Down and up get a frame each, so the map sees one full press and a repeat of the same key
    // counts as a new one.
    void Press(KeyCode key) {
        c.With(0, [&] { Input::state().KeyDown(key); });
        c.Step(1);
        c.With(0, [&] { Input::state().KeyUp(key); });
        c.Step(1);
    }
    float Stored() {
        // The -1 means nothing stored; it cannot be a real height, as the zoom stops at 5.
        return c.With(0, [] { return PlayerPrefs::GetFloat(gx_MiniMap::MMHeightKey, -1); });
    }
    bool FullScreen() {
        return c.With(0, [] { return gx_MiniMap::Shared().isFullScreen; });
    }
};

TEST_F(MiniMap, ZoomStepsAreStoredAndTheNextMatchStartsThere) {
    EXPECT_EQ(map()->DefaultHeight, 30);
    EXPECT_EQ(Stored(), -1) << "nothing stored before a zoom";
    for (int i = 0; i < 3; ++i)
        Press(KeyCode::KeypadMinus);
    // Each press adds 3: 30 + 3 * 3 = 39.
    EXPECT_EQ(map()->DefaultHeight, 39);
    EXPECT_EQ(Stored(), 39);
    // The camera's size eases towards the new zoom.
    c.StepSeconds(1.5f);
    EXPECT_NEAR(map()->MMCamera->orthographicSize, 39, 0.5f);

    // A Ref turns false once its object is destroyed, so the check below proves that the old map
    // is gone and the 39 was not simply kept in it.
    const Ref<gx_MiniMap> first = map();
    c.LoadMap(0);
    c.JoinTeam(0, 1);
    c.StepSeconds(0.5f);
    ASSERT_NE(map(), nullptr);
    EXPECT_FALSE(first) << "a new match, a new minimap";
    EXPECT_EQ(map()->DefaultHeight, 39);
}

TEST_F(MiniMap, ZoomStopsAtItsLimits) {
    struct Case {
        KeyCode key;
        int presses;
        float height;
    };
    // The cases run on from each other. From 30 it takes 17 steps of 3 to pass 80, from 80 it
    // takes 25 to reach 5, and both get more presses than that. One press out from 5 then gives 8,
    // so the height does not stick at the limit.
    const Case cases[] = {
        {KeyCode::KeypadMinus, 20, 80}, {KeyCode::KeypadPlus, 40, 5}, {KeyCode::KeypadMinus, 1, 8}};
    for (const Case& k : cases) {
        for (int i = 0; i < k.presses; ++i)
            Press(k.key);
        EXPECT_EQ(map()->DefaultHeight, k.height);
        EXPECT_EQ(Stored(), k.height);
    }
}

TEST_F(MiniMap, FullScreenZoomsOutTurnsNorthUpAndComesBackToTheStoredZoom) {
    Press(KeyCode::KeypadPlus);  // 27, stored
    gx_MiniMap& m = *map();
    // Set to something other than zero, so that the reset on the change can be seen.
    m.DragOffset = Vector3(5, 0, 5);
    Press(m.ToogleKey);
    EXPECT_TRUE(FullScreen());
    EXPECT_EQ(m.DefaultHeight, m.maxHeight);
    EXPECT_FALSE(m.DynamicRotation);
    EXPECT_EQ(m.DragOffset, Vector3()) << "the offset resets on a change";
    c.StepSeconds(1.5f);
    const Vector2 full(m.FullMapSize.x, m.FullMapSize.y);
    EXPECT_LT((m.MMUIRoot->sizeDelta - full).magnitude(), 1.0f);
    EXPECT_LT(Vector3::Angle(m.MMCamera->transform().forward(), Vector3::down), 0.1f)
        << "looks straight down";
    EXPECT_EQ(Stored(), 27) << "full screen does not store its zoom";

    Press(m.ToogleKey);
    EXPECT_FALSE(FullScreen());
    // The 27 comes from the stored height: full screen had overwritten DefaultHeight with
    // maxHeight.
    EXPECT_EQ(m.DefaultHeight, 27);
    EXPECT_TRUE(m.DynamicRotation);
    c.StepSeconds(1.5f);
    const Vector2 mini(m.MiniMapSize.x, m.MiniMapSize.y);
    EXPECT_LT((m.MMUIRoot->sizeDelta - mini).magnitude(), 1.0f);
}

TEST_F(MiniMap, DraggingMovesTheViewOnlyInFullScreenWithinItsLimits) {
    gx_MiniMap& m = *map();
    c.With(0, [&] { m.SetDragPosition(Vector3(100, 100, 0)); });
    EXPECT_EQ(m.DragOffset, Vector3()) << "a minimap does not drag";
    c.With(0, [&] {
        // Full screen has to come first, since the same call on the small map is ignored, as
        // checked above.
        m.ToggleSize();
        m.SetDragPosition(Vector3(10, -20, 0));
    });
    // Screen x moves the view along world x and screen y along world z, each with its own factor:
    // 10 * 0.5 = 5 and -20 * 0.35 = -7.
    EXPECT_EQ(m.DragOffset, Vector3(5, 0, -7));
    c.With(0, [&] { m.SetDragPosition(Vector3(1e6f, 1e6f, 0)); });
    // Each axis is held at 1000 separately.
    EXPECT_EQ(m.DragOffset, Vector3(1000, 0, 1000));
}

TEST_F(MiniMap, ATapOnThePanelTogglesFullScreenAndADragPansIt) {
    TouchDriver finger(c.runtime(0));
    const Vector2 centre = c.With(0, [&] { return TouchDriver::Centre(*map()->MMUIRoot); });
    const auto tap = [&](Vector2 at) {
        c.With(0, [&] { finger.Down(0, at); });
        c.Step(1);
        c.With(0, [&] { finger.Up(0); });
        c.Step(1);
    };
    tap(centre);
    EXPECT_TRUE(FullScreen());
    c.StepSeconds(1.5f);
    // Taken again after the wait, because the panel has changed its size and may have another
    // centre.
    const Vector2 middle = c.With(0, [&] { return TouchDriver::Centre(*map()->MMUIRoot); });
    c.With(0, [&] { finger.Down(0, middle); });
    c.Step(1);
    // Moves 10 pixels a frame up to 40, so that the release ends a drag and not a tap.
    for (int i = 1; i <= 4; ++i) {
        c.With(0, [&] { finger.MoveTo(0, middle + Vector2(10.0f * static_cast<float>(i), 0)); });
        c.Step(1);
    }
    c.With(0, [&] { finger.Up(0); });
    c.Step(1);
    EXPECT_TRUE(FullScreen()) << "a drag is not a tap";
    // The finger went right; for the picture to go with it, the view has to move left, hence the
    // negative x.
    EXPECT_LT(map()->DragOffset.x, 0) << "the picture follows the finger";
    tap(middle);
    EXPECT_FALSE(FullScreen());
}

TEST_F(MiniMap, TheCameraFollowsThePlayerOverThePicturePlane) {
    c.StepSeconds(2.5f);  // the plane's distance is recorded 2 s after the start
    gx_MiniMap& m = *map();
    Transform* player = m.m_Target.get();
    ASSERT_NE(player, nullptr) << "the local spawn sets the target";
    EXPECT_EQ(&player->gameObject(), c.gm(0).OurPlayer.get());
    const Vector3 at = m.MMCamera->transform().position();
    EXPECT_NEAR(at.x, player->position().x, 0.1f);
    EXPECT_NEAR(at.z, player->position().z, 0.1f);
    // The player's height counts twice. With a maxHeight of 80 and a minHeight of 5, a player at y
    // = 1 puts the camera at 80 + 2.5 + 2 = 84.5.
    EXPECT_NEAR(at.y, m.maxHeight + m.minHeight * 0.5f + 2 * player->position().y, 0.1f);
    // A mask with only bit 10 set draws layer 10 and nothing else, so the plane has to be on that
    // layer to be seen.
    EXPECT_EQ(m.MMCamera->cullingMask, 1 << 10);
    GameObject* plane = m.plane.get();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->layer(), 10);
    EXPECT_EQ(plane->transform().localScale(), Vector3(4.6f, 1, 4.6f));
    EXPECT_TRUE(m.hasPlaneCorrection());
    // The arrow marks the player: the camera is over it, so the middle of the panel.
    const Vector2 arrow = m.PlayerIcon->GetComponent<RectTransform>()->anchoredPosition;
    EXPECT_LT(arrow.magnitude(), 2.0f);
}

TEST_F(MiniMap, ItemsSitAtTheirPlaceAndStickToTheEdgeOutside) {
    gx_MiniMapItem* near = nullptr;
    gx_MiniMapItem* far = nullptr;
    c.With(0, [&] {
        // Both items are placed from the player, over whom the camera stays: 3 m away is inside
        // the picture, 500 m is far outside it.
        const Vector3 p = gx_GameManager::Instance()->OurPlayer->transform().position();
        GameObject* a = Runtime::Get().CreateGameObject("Near");
        a->transform().SetPosition(p + Vector3(3, 0, 0));
        near = a->AddComponent<gx_MiniMapItem>();
        GameObject* b = Runtime::Get().CreateGameObject("Far");
        b->transform().SetPosition(p + Vector3(0, 0, 500));
        far = b->AddComponent<gx_MiniMapItem>();
    });
    c.StepSeconds(1.0f);
    ASSERT_NE(near->icon(), nullptr);
    ASSERT_NE(far->icon(), nullptr);
    EXPECT_EQ(map()->ItemsList.size(), 2u);
    EXPECT_FALSE(near->offScreen());
    EXPECT_TRUE(far->offScreen());
    const float half = map()->MMUIRoot->sizeDelta.y * 0.5f;
    const Vector2 edge = far->iconPosition();
    // The map turns with the player, so the icon may end up on any side; the larger coordinate is
    // the one held at the edge. The border is a fraction of the whole panel, so it counts twice
    // against the half: with a half of 100 and a border of 0.05 the icon stops at 90.
    EXPECT_NEAR(std::max(std::abs(edge.x), std::abs(edge.y)), half * (1 - 2 * far->BorderOffScreen), 0.5f);
    EXPECT_NEAR(far->icon()->rect()->sizeDelta.x, far->OffScreenSize, 0.5f);
    EXPECT_NEAR(near->icon()->rect()->sizeDelta.x, near->Size, 0.5f);
    // Destroying an item without its icon says so.
    c.With(0, [&] {
        // The first call removes the icon and the item's place in the list; the second finds no
        // icon and writes the one message counted below.
        near->DestroyItem(true);
        near->DestroyItem(true);
    });
    c.Step(1);
    EXPECT_EQ(c.LogCount(0, "Graphic Item of Near not exist in scene"), 1u);
    EXPECT_EQ(map()->ItemsList.size(), 1u);
}

TEST_F(MiniMap, Mode3DBindsTheHudCanvasToTheMainCamera) {
    c.With(0, [&] {
        ASSERT_NE(Camera::main(), nullptr) << "the spawned player's camera";
        GameObject* go = Runtime::Get().CreateGameObject("Map3D");
        // Inactive while the fields are set, so the component starts up at SetActive(true) with
        // its mode and panel already known.
        go->SetActive(false);
        auto* m = go->AddComponent<gx_MiniMap>();
        m->m_Type = gx_MiniMap::RenderType::RealTime;
        m->m_Mode = gx_MiniMap::RenderMode::Mode3D;
        // Shares the panel of the match HUD, so the canvas that gets bound is the real one.
        m->MMUIRoot = map()->MMUIRoot;
        go->SetActive(true);
    });
    c.Step(1);
    c.With(0, [&] {
        Canvas* hud = map()->MMUIRoot->GetComponentInParent<Canvas>()->rootCanvas();
        EXPECT_EQ(hud->boundCamera(), Camera::main());
        // The canvas lies 0.1 in front of the camera and the near plane at 0.03; with a near plane
        // beyond 0.1 the HUD would be cut away.
        EXPECT_FLOAT_EQ(hud->planeDistance, 0.1f);
        EXPECT_FLOAT_EQ(Camera::main()->nearClipPlane, 0.03f);
    });
    EXPECT_EQ(c.LogCount(0, "Not to have found a camera to configure,please assign this."), 0u);
}

TEST_F(MiniMap, TheRingTurnsWithTheMapAndACircularMapKeepsIconsOnItsRim) {
    gx_MiniMapItem* far = nullptr;
    c.With(0, [&] {
        // Makes the map circular: icons outside it are held at a fixed distance from the middle
        // instead of at the panel's sides.
        map()->useCompassRotation = true;
        const Vector3 p = gx_GameManager::Instance()->OurPlayer->transform().position();
        GameObject* b = Runtime::Get().CreateGameObject("FarNorth");
        b->transform().SetPosition(p + Vector3(0, 0, 500));
        far = b->AddComponent<gx_MiniMapItem>();
    });
    c.StepSeconds(2.0f);
    gx_MiniMap& m = *map();
    const float yaw = m.MMCamera->transform().eulerAngles().y * Mathf::Deg2Rad;
    // North on screen: the map turned by the camera's yaw.
    const Vector2 north(-std::sin(yaw), std::cos(yaw));
    const auto* ring = m.MMUIRoot->transform().Find("Ring")->gameObject().GetComponent<gx_MMCompass>();
    ASSERT_NE(ring, nullptr);
    EXPECT_LT((ring->North->anchoredPosition - north * ring->Distance).magnitude(), 0.5f);
    EXPECT_LT((ring->East->anchoredPosition - Vector2(north.y, -north.x) * ring->Distance).magnitude(), 0.5f);
    EXPECT_TRUE(far->offScreen());
    // The item is straight north of the player, so its icon has to lie in the same direction as
    // the ring's North, CompassSize away from the middle.
    EXPECT_LT((far->iconPosition() - north * m.CompassSize).magnitude(), 1.0f) << "on the rim, towards north";
}

TEST_F(MiniMap, MissingConfigurationIsReported) {
    struct Case {
        int layer;
        std::string texture;
        const char* message;
    };
    // Each case spoils one setting and keeps the other good: first the layer, then the texture. A
    // count of exactly one after the second case also shows that the first did not report a
    // missing texture.
    const Case cases[] = {{11, "harbor_map", "MiniMap Layer is null, please assign it in the inspector."},
                          {10, "", "Map Texture has not been allocated."}};
    for (const Case& k : cases) {
        c.With(0, [&] {
            GameObject* go = Runtime::Get().CreateGameObject("SecondMap");
            go->SetActive(false);
            auto* m = go->AddComponent<gx_MiniMap>();
            m->MiniMapLayer = k.layer;
            m->MapTexture = k.texture;
            m->MapPlane.name = "MiniMapPlane";
            m->m_Mode = gx_MiniMap::RenderMode::Mode2D;
            go->SetActive(true);
        });
        c.Step(1);
        EXPECT_EQ(c.LogCount(0, k.message), 1u) << k.message;
    }
    // The match HUD's own map has no hit animator assigned, so the call only writes the message.
    c.With(0, [&] { map()->DoHitEffect(); });
    EXPECT_EQ(c.LogCount(0, "Please assign Hit animator for play effect!"), 1u);
}

}  // namespace
}  // namespace kora::test
