// The render-texture scope: the full-screen texture fades with the aim, the scope camera runs only while
// aimed and carries the zoom, the vignette's centre follows the look, and a gun without a setup says so.
#include <gtest/gtest.h>

#include "core/player_properties.h"
#include "loadout/class_manager.h"
#include "platform/engine/prefs_store.h"
#include "platform/media/input.h"
#include "platform/media/screen.h"
#include "platform/ui/gui_system.h"
#include "platform/ui/rect_transform.h"
#include "player/touch_helper.h"
#include "player_cluster.h"
#include "scope_fixture.h"
#include "support/touch_driver.h"
#include "weapons/gun_manager.h"
#include "weapons/scope_pro_setup.h"
#include "weapons/scope_pro_weapon.h"

namespace kora::test {
namespace {

// Builds a scoped gun by hand, with a setup, a camera, a vignette and two glasses, and lets tests
// drive it through the gun's aimed flag and the pointer. The tests then read the weapon's opacity,
// the active state of the parts and what was drawn.
class ScopePro : public ScopeFixture {
  protected:
    // The gun object stays inactive until the whole model is wired up, so its components find the
    // finished setup when they start. The one frame at the end lets them run once. Tests must call
    // this before they use the pointers below.
    void MakeScopedGun() {
        GameObject* go = MakeGun("Gun_WardenDMR");
        // A distinct field of view, which a test later expects to find on the scope camera.
        gun->AimFog = 20;
        weapon = go->AddComponent<gx_ScopeProWeapon>();
        GameObject* model = rt.CreateGameObject("ScopeModel");
        model->transform().SetParent(&go->transform(), false);
        setup = model->AddComponent<gx_ScopeProSetup>();
        GameObject* cam = rt.CreateGameObject("ScopeCamera");
        cam->transform().SetParent(&model->transform(), false);
        camera = cam->AddComponent<Camera>();
        camera->targetTexture = "scope";
        vignette = cam->AddComponent<Vignette>();
        setup->RenderCamera = camera;
        setup->ScopeEffect = vignette;
        setup->VignetteTexture = "sniper_scope";
        // Each pair holds the address of a fixture pointer and a name, so one loop creates both
        // glasses and stores them in the right members.
        for (auto [glass, name] : {std::pair{&normal, "NormalGlass"}, std::pair{&rtGlass, "RTGlass"}}) {
            *glass = rt.CreateGameObject(name);
            (*glass)->transform().SetParent(&model->transform(), false);
        }
        setup->NormalScopeMesh = normal;
        setup->RTScopeMesh = rtGlass;
        go->SetActive(true);
        Frames();
    }

    // Counts the scope texture's layers in the present draw list. Tests compare it with 3 while
    // aimed, so it has to stand for one frame and not for a running total.
    size_t TextureDraws() {
        size_t n = 0;
        for (const GuiDraw& d : rt.Service<GuiSystem>().draws())
            n += d.kind == GuiDrawKind::Texture && d.texture == "sniper_scope";
        return n;
    }

    gx_ScopeProWeapon* weapon = nullptr;
    gx_ScopeProSetup* setup = nullptr;
    Camera* camera = nullptr;
    Vignette* vignette = nullptr;
    GameObject* normal = nullptr;
    GameObject* rtGlass = nullptr;
};

// Separates what switches at once from what fades. The camera and the two glasses change over with
// the aim, while the texture's opacity follows over many frames in both directions.
TEST_F(ScopePro, TheTextureFadesWithTheAimAndTheScopeCameraRunsOnlyWhileAimed) {
    MakeScopedGun();
    EXPECT_TRUE(gun->BlockAimFoV);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 20) << "the scope camera takes the gun's aim field of view";
    EXPECT_FALSE(camera->gameObject().activeSelf());
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(rtGlass->activeSelf());
    EXPECT_EQ(TextureDraws(), 0u);

    gun->isAimed = true;
    Frames(15);
    // This fits a fade that closes about 13 percent of the remaining gap per frame: 0.867 to the
    // power of 15 is near 0.12, which leaves 0.88. After the 60 further frames below the gap is
    // practically gone.
    EXPECT_NEAR(weapon->Alpha, 0.88f, 0.01f);
    EXPECT_TRUE(weapon->isAiming);
    EXPECT_TRUE(camera->gameObject().activeSelf());
    EXPECT_TRUE(rtGlass->activeSelf());
    EXPECT_FALSE(normal->activeSelf());
    EXPECT_EQ(TextureDraws(), 3u) << "three full-screen layers per frame";
    const GuiDraw* layer = nullptr;
    // Keeps the last matching layer. The pointer leads into the draw list, so it is used before
    // the next frame runs.
    for (const GuiDraw& d : rt.Service<GuiSystem>().draws())
        if (d.texture == "sniper_scope") layer = &d;
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->color.a, weapon->Alpha) << "the tint's alpha is the current opacity";
    EXPECT_FLOAT_EQ(layer->rect.width, static_cast<float>(Screen::width()));
    Frames(60);
    EXPECT_GT(weapon->Alpha, 0.99f);

    gun->isAimed = false;
    // A single frame is enough for the camera to go off and the plain glass to return, although
    // the texture is still fading at that point.
    Frames();
    EXPECT_FALSE(camera->gameObject().activeSelf());
    EXPECT_TRUE(normal->activeSelf());
    Frames(120);
    // Nothing may be drawn any more, not even a nearly transparent layer.
    EXPECT_EQ(TextureDraws(), 0u) << "faded out";
}

// The centre is expected to react to the change of the view and not to the pointer's position, so
// it must come back to the middle even though the pointer stays where it was moved.
TEST_F(ScopePro, TheVignetteStaysCentredWhileTheViewIsStillAndLagsBehindATurn) {
    MakeScopedGun();
    Frames(30);
    EXPECT_FLOAT_EQ(vignette->center.x, 0.5f);
    EXPECT_FLOAT_EQ(vignette->center.y, 0.5f);
    // The pointer moves right: the ring shifts left, then comes back once the view stops.
    Input::state().PointerMove(Vector2(640, 360));
    // Bringing the pointer to its starting place is itself a move. Four seconds let the ring
    // settle, so the 60 pixels that follow are measured from a centred state.
    Frames(240);
    ASSERT_NEAR(vignette->center.x, 0.5f, 1e-4f);
    Input::state().PointerMove(Vector2(700, 360));
    Frames();
    EXPECT_LT(vignette->center.x, 0.45f);
    // The pointer moved sideways only, so the height must not change.
    EXPECT_NEAR(vignette->center.y, 0.5f, 1e-4f);
    Frames(120);
    EXPECT_NEAR(vignette->center.x, 0.5f, 1e-3f);
}

// With no setup among its children the component has to leave the gun alone. The log line must
// appear once, not once per frame, and the blocked zoom flag must stay off or the player would
// have no zoom at all.
TEST_F(ScopePro, AGunWithoutASetupLogsItAndKeepsThePlayerZoom) {
    GameObject* go = MakeGun("Gun_Plain");
    weapon = go->AddComponent<gx_ScopeProWeapon>();
    go->SetActive(true);
    gun->isAimed = true;
    Frames(15);
    EXPECT_EQ(Logged("Scope set up not found on this weapon."), 1u);
    EXPECT_FALSE(gun->BlockAimFoV);
    EXPECT_FALSE(weapon->isAiming);
    EXPECT_FLOAT_EQ(weapon->Alpha, 0);
}

// The Warden DMR of the shipped templates, aimed through the touch controls: the scope camera zooms into
// its render target while the player camera keeps its field of view.
TEST(ScopeProMatch, AimingTheWardenLeavesThePlayerFieldOfViewAlone) {
    constexpr int kDelta = 1, kRecon = 2;
    PlayerCluster c({kRecon, kDelta});
    // The class and its first weapon are stored before the match starts, because the player is
    // equipped from them when it spawns.
    c.With(0, [] {
        PlayerProperties::SavePlayerClass(PlayerClass::Recon);
        PlayerPrefs::SetInt(gx_ClassManager::KeyOf(PlayerClass::Recon, 0), 9);
    });
    ASSERT_TRUE(c.Play());
    gx_Gun* gun = c.With(0, [&] {
        auto* guns = c.gm(0).OurPlayer.get()->GetComponentInChildren<gx_GunManager>(true);
        return guns != nullptr ? guns->GetCurrentWeapon() : nullptr;
    });
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GunID, 9) << "the stored Recon loadout starts on the Warden DMR";
    gx_ScopeProWeapon* weapon = c.With(0, [&] { return gun->GetComponent<gx_ScopeProWeapon>(); });
    ASSERT_NE(weapon, nullptr);
    gx_ScopeProSetup* setup = weapon->ScopeSetup.get();
    ASSERT_NE(setup, nullptr);
    Camera* scope = setup->RenderCamera.get();
    Camera* player = gun->PlayerCamera.get();
    ASSERT_TRUE(scope != nullptr && player != nullptr);
    EXPECT_FALSE(scope->targetTexture.empty());
    EXPECT_NE(scope->gameObject().GetComponent<Vignette>(), nullptr);
    // The effect the setup moves must be the very one on the scope camera; another instance would
    // shift without being seen in the scope.
    EXPECT_EQ(setup->ScopeEffect.get(), scope->gameObject().GetComponent<Vignette>());
    EXPECT_FLOAT_EQ(scope->fieldOfView, gun->AimFog);
    c.Step(30);
    // Taken after 30 steps, so the view has settled. It is later compared for equality, and a zoom
    // still running would spoil that.
    const float fov = player->fieldOfView;

    TouchDriver touch(c.runtime(0));
    RectTransform* aim = c.With(0, [] {
        Transform* t = gx_TouchHelper::Instance()->transform().root().Find("Aim");
        return t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    });
    ASSERT_NE(aim, nullptr);
    // A tap: the press lasts one step and is then released. The aim must still be on 30 steps
    // later, so the button toggles it and need not be held.
    c.With(0, [&] { touch.Press(3, *aim); });
    c.Step();
    c.With(0, [&] { touch.Up(3); });
    c.Step(30);
    ASSERT_TRUE(gun->isAimed);
    EXPECT_TRUE(scope->gameObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(player->fieldOfView, fov);
    EXPECT_GT(weapon->Alpha, 0.9f);
}

}  // namespace
}  // namespace kora::test
