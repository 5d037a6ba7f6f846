// The weapon customizer scene, driven through its buttons, its 3D category buttons and the pointer.
#include <gtest/gtest.h>

#include "tests/loadout/quiet_runtime.h"

#include <algorithm>
#include <string>
#include <vector>

#include "loadout/attach_button.h"
#include "loadout/attachment_info_button.h"
#include "loadout/attachments_buttons.h"
#include "loadout/customizer.h"
#include "loadout/customizer_manager.h"
#include "lobby_cluster.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"
#include "platform/media/animator.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/gui_system.h"
#include "support/lobby_driver.h"

namespace kora::test {
namespace {

// The trailing slash lets a control's path be appended directly. Where both halves are literals,
// the tests wrap this one in std::string, since two char pointers can't be added.
constexpr const char* kCanvas = "CustomizerCanvas/";

class CustomizerSceneTest : public ::testing::Test {
  protected:
    CustomizerSceneTest() : rt(Quiet()), scope(rt), driver(rt) {}

    void Open() {
        // A failed ASSERT returns from Open() only, without running the frames below; the calling
        // test carries on.
        ASSERT_TRUE(rt.scenes().LoadSceneNow("Customizer")) << rt.scenes().lastLoadError();
        Frames(20);  // the weapon switch of the start shows its preview after half the "Change" state
    }
    void Frames(int n = 1) {
        // Frames are a fixed 0.02 s, so counts translate into time: 20 frames are 0.4 s and 50 are
        // one second.
        for (int i = 0; i < n; ++i)
            rt.Tick(0.02f);
    }
    bool Tap(const std::string& control) {
        // The result is that of the tap alone. The frame after it runs even when the tap was
        // refused, and lets the scene react before the caller looks.
        const bool ok = driver.Tap(kCanvas + control);
        Frames();
        return ok;
    }
    gx_CustomizerManager* Manager() {
        // Looked up on each call instead of kept, because a test that loads the scene again gets
        // another manager.
        GameObject* go = driver.Resolve("CustomizerManager");
        return go != nullptr ? go->GetComponent<gx_CustomizerManager>() : nullptr;
    }
    gx_Customizer* Shown() {
        // Null in two cases: no manager in the scene, or a manager that shows no preview.
        gx_CustomizerManager* m = Manager();
        return m != nullptr ? m->CurrentCustomizer.get() : nullptr;
    }
    std::string Text(const std::string& path) { return driver.TextOf(kCanvas + path); }
    // The pointer over a 3D category button of the shown preview (0 suppressor ... 4 camouflage), then a
    // click.
    void ClickCategory(int k) {
        const Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        const gx_AttachButton* button = Shown()->Button.get()->ButtonOf(k);
        ASSERT_NE(button, nullptr);
        // The button lies in the 3D scene, so its world position is projected to the screen; the
        // depth is dropped, as the pointer needs only x and y.
        const Vector3 at = camera->WorldToScreenPoint(button->transform().position());
        Input::state().PointerMove(Vector2(at.x, at.y));
        // The move, the press and the release get a frame each, so the scene sees the pointer over
        // the button before it goes down.
        Frames();
        Input::state().PointerButtonDown(0);
        Frames();
        Input::state().PointerButtonUp(0);
        Frames(10);  // the entries fade in
    }
    // Labels of the last GUI pass.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const GuiDraw& d : rt.Service<GuiSystem>().draws())
            out.push_back(d.text);
        return out;
    }
    int ListCount(const std::string& panel) {
        return driver.Resolve(kCanvas + panel)->transform().childCount();
    }

    // Declaration order matters: scope and driver are built from rt, and as later members they are
    // destroyed before it.
    Runtime rt;
    Runtime::Scope scope;
    LobbyDriver driver;
};

// Follows the exit through its states: unsaved, Back raises the warning and Stay dismisses it;
// once saved, Back leaves for the main menu.
TEST_F(CustomizerSceneTest, AFreshStoreOpensOnTheFirstWeaponAndExitWarnsUntilSaved) {
    Open();
    gx_Customizer* first = Shown();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->WeaponName, "Kestrel AR");
    EXPECT_EQ(first->AttachmentsIDs, CustomizationIds{}) << "nothing stored: position 0 and camouflage 0";
    EXPECT_EQ(ListCount("Weapons"), 4) << "one weapon button per preview";
    EXPECT_EQ(Text("Weapons/[2]/Name"), "Longreach");

    ASSERT_TRUE(Tap("Back")) << driver.error();
    // Two more frames give a wrongly requested scene change time to happen, so that the name check
    // below would catch it.
    Frames(2);
    EXPECT_EQ(rt.scenes().activeScene().name, "Customizer") << "nothing saved: the warning shows instead";
    GameObject* warning = driver.Resolve(std::string(kCanvas) + "Warning");
    ASSERT_TRUE(warning->activeSelf());
    EXPECT_TRUE(warning->GetComponent<Animator>()->GetBool("show"));
    ASSERT_TRUE(Tap("Warning/Stay")) << driver.error();
    // Dismissal is read from the animator's flag, not from activeSelf: the test makes no claim
    // about the object itself being switched off.
    EXPECT_FALSE(warning->GetComponent<Animator>()->GetBool("show"));

    ASSERT_TRUE(Tap("Save")) << driver.error();
    EXPECT_TRUE(rt.log().Contains("successfully saved"));
    // isLoading drives the saving indicator; it is set by the save and goes off by itself, which
    // the next test times.
    EXPECT_TRUE(Manager()->isLoading);
    Manager()->OnSelectAttachment(gx_AttachType::Sights, 2);  // a choice after saving keeps the exit open
    ASSERT_TRUE(Tap("Back"));
    Frames(2);
    EXPECT_EQ(rt.scenes().activeScene().name, "MainMenu");
}

// Saves choices for the second weapon, leaves the scene and opens it again in the same runtime, so
// the in-memory store carries them over.
TEST_F(CustomizerSceneTest, SavingAWeaponStoresItsLineAndTheNextStartShowsIt) {
    Open();
    // Buttons are addressed by index in the panel, in the order of the previews. The button of the
    // weapon now shown stops being interactable, which is checked below.
    ASSERT_TRUE(Tap("Weapons/[1]")) << driver.error();  // Volk AR
    Frames(20);
    gx_Customizer* volk = Shown();
    ASSERT_EQ(volk->WeaponName, "Volk AR");
    EXPECT_FALSE(driver.Resolve("Previews/Preview_KestrelAR")->activeSelf());
    EXPECT_FALSE(driver.Resolve(std::string(kCanvas) + "Weapons/[1]")->GetComponent<Button>()->interactable);
    gx_CustomizerManager* m = Manager();
    m->OnSelectAttachment(gx_AttachType::Suppressers, 1);
    m->OnSelectAttachment(gx_AttachType::Foregrips, 2);
    m->OnSelectCamo(3);
    ASSERT_TRUE(Tap("Save"));
    // The line holds suppressor, sight, foregrip, a fourth category and camouflage, in that order.
    // Only three were chosen here, so the untouched second and fourth fields stay 0: 1,0,2,0,3.
    EXPECT_EQ(PlayerPrefs::GetString("cmz.att.Volk AR"), "1,0,2,0,3");
    EXPECT_EQ(PlayerPrefs::GetString("cmz.cweapon"), "Volk AR");
    EXPECT_FALSE(PlayerPrefs::HasKey("cmz.att.Kestrel AR")) << "only the saved weapon is written";
    // 110 frames of 0.02 s are 2.2 s, just past the 2 s the indicator stays on.
    Frames(110);
    EXPECT_FALSE(m->isLoading) << "the saving indicator goes after 2 s";

    // With another scene in between, the second Open() has to take the weapon and its choices from
    // the store. Use again and Manager() from here on; volk and m were found in the first load.
    rt.scenes().NewScene("Elsewhere");
    Open();
    gx_Customizer* again = Shown();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->WeaponName, "Volk AR");
    EXPECT_TRUE(Manager()->Have_Name);
    // Foregrip 2 has no model on this weapon: the first one shows, as on the weapon in a match.
    EXPECT_EQ(again->AttachmentsIDs, (CustomizationIds{1, 0, 0, 0, 3}));
    // The positions must also reach the models: suppressor 1 is switched on, the red dot stays off
    // because the sight is 0, and camouflage 3 puts Urban into the first material slot.
    EXPECT_TRUE(driver.Resolve("Previews/Preview_VolkAR/Barrel/Suppressor_Suppressor")->activeSelf());
    EXPECT_FALSE(driver.Resolve("Previews/Preview_VolkAR/Optics/Sight_RedDot")->activeSelf());
    EXPECT_EQ(driver.Resolve("Previews/Preview_VolkAR/Mesh")->GetComponent<MeshRenderer>()->materials[0].name,
              "Urban");
}

TEST_F(CustomizerSceneTest, ALastWeaponWithoutPreviewOpensOnTheFirst) {
    // Stored before Open() because the scene picks its weapon on starting. A name that matches no
    // preview must be logged and must not leave the scene empty.
    PlayerPrefs::SetString("cmz.cweapon", "Retired Rifle");
    Open();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->WeaponName, "Kestrel AR");
    EXPECT_TRUE(rt.log().Contains("Retired Rifle has no preview here"));
}

TEST_F(CustomizerSceneTest, RandomizeWithAnEmptySightListPicksSightZeroAndShowsNoSight) {
    // Loaded by hand because Open() would run frames at once, and the list has to be emptied
    // before them.
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Customizer"));
    auto* kestrel = driver.Resolve("Previews/Preview_KestrelAR")->GetComponent<gx_Customizer>();
    kestrel->Attachments.Sights.clear();  // before the preview's first frame
    Frames(20);
    ASSERT_EQ(Shown(), kestrel);
    // The picks are random, so the checks are on ranges only, and twelve rounds make a stray
    // position likelier to appear. Two choices allow 0 and 1, four camouflages allow 0 to 3, and
    // the empty sight list must still give 0.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(Tap("Randomize"));
        const CustomizationIds ids = kestrel->AttachmentsIDs;
        EXPECT_EQ(ids[1], 0);
        EXPECT_TRUE(ids[0] >= 0 && ids[0] < 2 && ids[2] >= 0 && ids[2] < 2 && ids[3] >= 0 && ids[3] < 2);
        EXPECT_TRUE(ids[4] >= 0 && ids[4] < 4);
    }
    // Lets the change of parts finish before the models are looked at. Position 0 of an empty list
    // refers to no model, so all three sights must be off.
    Frames(10);
    for (const char* sight : {"Sight_IronSights", "Sight_RedDot", "Sight_Scope4x"})
        EXPECT_FALSE(driver.Resolve(std::string("Previews/Preview_KestrelAR/Optics/") + sight)->activeSelf());
    EXPECT_FALSE(Manager()->isSave);
}

TEST_F(CustomizerSceneTest, SeparatingWhileAutoRotatingStopsTheRotationAndTheLabelWaitsForItsButton) {
    Open();
    gx_Customizer* c = Shown();
    ASSERT_TRUE(c->AutoRot);
    const float before = c->rootx;
    Frames(5);
    // Five frames of 0.02 s at 60 degrees per second make 6 degrees; the tolerance absorbs float
    // rounding.
    EXPECT_NEAR(c->rootx - before, 5 * 0.02f * 60, 1e-3) << "-60 degrees per second turns rootx up";

    ASSERT_TRUE(Tap("Separate"));
    EXPECT_TRUE(c->Customize);
    EXPECT_FALSE(c->AutoRot);
    EXPECT_EQ(Text("Separate/Label"), "UNITE");
    // Separating clears AutoRot but leaves this label alone, so it still reads ON while the weapon
    // stands still. The text is right again after the tap on AutoRotate below, which turns the
    // rotation on.
    EXPECT_EQ(Text("AutoRotate/Label"), "AUTOROTATE [ON]");
    EXPECT_TRUE(driver.Resolve("Previews/Preview_KestrelAR/Buttons/Barrel")->activeSelf());
    // 0.3 s for the parts to travel to their separated places; the position check further down
    // relies on it.
    Frames(15);
    const float still = c->rootx;
    Frames(5);
    // Compared exactly, without a tolerance: with the rotation off, rootx must not be written to a
    // new value at all.
    EXPECT_EQ(c->rootx, still);
    const std::vector<std::string> labels = Labels();
    // Exactly one, so that a label drawn twice in a pass fails as well as a missing one.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "<size=10>Open muzzle</size>"), 1)
        << "the selected attachment's description next to its category button";
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "<size=10>Standard sights</size>"), 1);
    // Separated, the barrel's root sits on its anchor in world space; united, its local position
    // returns to zero, which is what the later check measures.
    const Vector3 anchor = c->Positions.BarrelPosition.get()->position();
    EXPECT_NEAR(Vector3::Distance(c->Positions.BarrelRoot.get()->position(), anchor), 0, 1e-3);

    ASSERT_TRUE(Tap("AutoRotate"));
    EXPECT_TRUE(c->AutoRot);
    EXPECT_FALSE(c->Customize) << "turning auto-rotation on unites";
    EXPECT_EQ(Text("AutoRotate/Label"), "AUTOROTATE [ON]");
    Frames(10);
    EXPECT_NEAR(c->Positions.BarrelRoot.get()->localPosition().magnitude(), 0, 1e-3) << "back in place";
    EXPECT_FALSE(driver.Resolve("Previews/Preview_KestrelAR/Buttons/Barrel")->activeSelf());
    // Greater than the value held while separated, so the rotation has really resumed and not just
    // the flag.
    EXPECT_GT(c->rootx, still);
    EXPECT_TRUE(Labels().empty()) << "united: no labels";
}

// Goes from a click in the 3D scene to the list, from an entry to the model, and ends by
// interrupting a camouflage change halfway.
TEST_F(CustomizerSceneTest, AClickOnACategoryButtonListsItsChoicesAndAnEntryChangesThePreview) {
    Open();
    gx_Customizer* c = Shown();
    ClickCategory(0);
    EXPECT_EQ(ListCount("Attachments"), 0) << "united: no hover, no list";
    ASSERT_TRUE(Tap("Separate"));
    Frames(15);
    ClickCategory(0);
    ASSERT_EQ(ListCount("Attachments"), 2);
    EXPECT_EQ(Text("Attachments/[1]/Name"), "Suppressor");
    EXPECT_FALSE(
        driver.Resolve(std::string(kCanvas) + "Attachments/[0]")->GetComponent<Button>()->interactable)
        << "the selected entry";
    ASSERT_TRUE(Tap("Attachments/[1]")) << driver.error();
    EXPECT_EQ(c->AttachmentsIDs[0], 1);
    EXPECT_FALSE(Manager()->isSave) << "choosing from a list changes no flag";
    // 0.3 s covers the effect that swaps the part. Afterwards the barrel must be at full scale and
    // on its separated anchor, since the weapon is still taken apart.
    Frames(15);
    Transform* barrel = c->Positions.BarrelRoot.get();
    EXPECT_NEAR(barrel->localScale().x, 1, 1e-4) << "the part grew back to full size";
    EXPECT_NEAR(Vector3::Distance(barrel->position(), c->Positions.BarrelPosition.get()->position()), 0,
                1e-3);
    EXPECT_TRUE(driver.Resolve("Previews/Preview_KestrelAR/Barrel/Suppressor_Suppressor")->activeSelf());

    // Category 4 fills a panel of its own, Camos, so the Attachments panel has to be emptied when
    // the list changes.
    ClickCategory(4);
    EXPECT_EQ(ListCount("Attachments"), 0) << "one list at a time";
    ASSERT_EQ(ListCount("Camos"), 4);
    EXPECT_EQ(Text("Camos/[2]/Name"), "Woodland");
    ASSERT_TRUE(Tap("Camos/[2]"));
    // Uniting at once stops the effect before it put the camouflage on: the choice still shows.
    ASSERT_TRUE(Tap("Separate"));
    EXPECT_EQ(ListCount("Camos"), 0) << "uniting clears the list";
    EXPECT_EQ(c->AttachmentsIDs[4], 2);
    // Both the material and its texture offset are checked: the interrupted effect must end with
    // the chosen camouflage in place and no shift left on its texture.
    const Material& body =
        driver.Resolve("Previews/Preview_KestrelAR/Mesh")->GetComponent<MeshRenderer>()->materials[0];
    EXPECT_EQ(body.name, "Woodland");
    EXPECT_EQ(body.mainTextureOffset(), Vector2(0, 0));
}

// Needs no scene: a manager on a bare object, pointed at a container without children, is enough.
TEST(CustomizerManagerTest, AnEmptyPreviewContainerLogsAndShowsNothing) {
    Runtime rt(Quiet());
    Runtime::Scope scope(rt);
    GameObject* holder = rt.CreateGameObject("Holder");
    GameObject* empty = rt.CreateGameObject("NoPreviews");
    auto* m = holder->AddComponent<gx_CustomizerManager>();
    // Set before the first tick, since that is when the manager looks for previews under this
    // object and logs that there are none.
    m->m_Manager = Ref<Transform>(&empty->transform());
    rt.Tick(0.02f);
    EXPECT_TRUE(rt.log().Contains("has no child in this Manager: NoPreviews"));
    EXPECT_EQ(m->CurrentCustomizer.get(), nullptr);
    // Each of these works on the current preview, which is null here. They must return quietly,
    // and Save() must not report a success.
    m->Separate();
    m->Randomize();
    m->Save();
    EXPECT_FALSE(rt.log().Contains("successfully saved"));
}

// Checks the round trip on a whole client: opening the customizer drops the connection, and
// returning to the menu brings it back without any error in the log.
TEST(CustomizerFromTheMainMenu, TheButtonOpensItOfflineAndLeavingComesBackToTheLobby) {
    LobbyCluster c(1);
    ASSERT_TRUE(c.EnterLobby(0, "Ann"));
    ASSERT_TRUE(c.TapWhenReady(0, MainMenuPaths::Of("MainMenu", "Customizer")));
    ASSERT_TRUE(c.StepUntil([&] { return c.ActiveScene(0) == "Customizer"; }));
    EXPECT_FALSE(c.client(0).IsConnected());
    c.StepSeconds(0.5f);
    ASSERT_TRUE(c.TapWhenReady(0, "CustomizerCanvas/Back"));
    // Nothing was saved, so Back only raises the warning and Leave is what changes the scene.
    ASSERT_TRUE(c.TapWhenReady(0, "CustomizerCanvas/Warning/Leave"));
    ASSERT_TRUE(c.StepUntil([&] { return c.ActiveScene(0) == "MainMenu"; }));
    // Waited for separately, because the scene is open before the client is in the lobby again.
    ASSERT_TRUE(c.StepUntil([&] { return c.client(0).InLobby(); }));
    EXPECT_EQ(c.LogCount(0, "[error]"), 0u);
}

}  // namespace
}  // namespace kora::test
