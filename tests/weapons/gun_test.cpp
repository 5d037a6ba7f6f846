// Guns and the gun manager on a local player built in code: fire rate, magazines and reserves, reloads,
// spread, fire modes, aim point and recoil; slots, keys, the wheel and the class loadout.
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "core/object_pooling.h"
#include "match/ui_references.h"
#include "platform/engine/prefs_store.h"
#include "platform/media/input.h"
#include "player_fixture.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/recoil.h"
#include "weapons/weapon_animation.h"

namespace kora::test {
namespace {

// These ids index the weapon catalogue (AllWeapons). The same numbers fill a gun's GunID, the
// loadouts and the stored preferences.
constexpr int kKestrel = 0, kTern = 4, kRidgePump = 6, kLongreach = 8, kPike = 10, kFrag = 12, kKnife = 14;

// MakeArmed has to come first in a test body: until it runs, manager and recoil are null and guns
// is empty. Settings meant to shape the spawn (ammunition model, player class, stored preferences)
// are set before that call.
class GunTest : public PlayerTest {
  protected:
    GunTest() {
        pool = rt.CreateGameObject("Pool")->AddComponent<gx_ObjectPooling>();
        pool->RegisterObject("bullet", TemplateRef{"Bullet"}, 40);
        hud = rt.CreateGameObject("HUD")->AddComponent<gx_UIReferences>();
    }

    // The player with a gun manager carrying `ids` (one gun each) and the loadout `loadout` for every class.
    void MakeArmed(std::vector<int> ids, PlayerClassLoadOut loadout, std::function<void(gx_Gun&)> tune = {},
                   std::function<void(gx_GunManager&)> tuneManager = {}) {
        // Builds the chain camera, recoil pivot, manager, guns, so a kick applied to the pivot
        // carries every gun with it. The player is activated only once the whole chain is wired.
        MakePlayer();
        camera->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
        GameObject* pivot = rt.CreateGameObject("Guns");
        pivot->transform().SetParent(&camera->transform(), false);
        recoil = pivot->AddComponent<gx_Recoil>();
        GameObject* holder = rt.CreateGameObject("GunManager");
        holder->transform().SetParent(&pivot->transform(), false);
        for (int id : ids) {
            GameObject* go = rt.CreateGameObject("Gun" + std::to_string(id));
            go->transform().SetParent(&holder->transform(), false);
            auto* gun = go->AddComponent<gx_Gun>();
            gun->GunID = id;
            gun->PlayerCamera = camera;
            // Runs after the id and camera are assigned, so a test can undo either of them, as the
            // test without a camera does.
            if (tune) tune(*gun);
            // Keeps the order of `ids`, duplicates included.
            guns.push_back(gun);
        }
        manager = holder->AddComponent<gx_GunManager>();
        for (gx_Gun* g : guns)
            manager->AllGuns.push_back(g);
        // Every class gets the same loadout, so the class in the menu does not matter unless
        // tuneManager then replaces one of them.
        manager->m_AssaultClass = manager->m_ReconClass = manager->m_SupportClass = manager->m_EngineerClass =
            loadout;
        if (tuneManager) tuneManager(*manager);
        recoil->GunManager = manager;
        // Activation and spawn follow both tune callbacks, so the first frames already run with
        // the tuned values.
        player->SetActive(true);
        Spawn();
        Frames(2);
    }

    // Takes the position in the `ids` passed to MakeArmed, neither a weapon id nor a slot, and
    // does no range check.
    gx_Gun& Gun(size_t i) { return *guns[i]; }
    // Holds the key for one run of Frames() and releases it for another, so both edges are seen.
    // Time passes meanwhile: a switch started here is already under way when Key returns.
    void Key(KeyCode key) {
        Input::state().KeyDown(key);
        Frames();
        Input::state().KeyUp(key);
        Frames();
    }
    // Finger 2 is the firing finger throughout; aiming uses finger 3. A frame has to run between
    // press and release for the guns to see the button held.
    void Tap() {
        touch.Press(2, Rect("Fire"));
        Frames();
        touch.Up(2);
        Frames();
    }

    // Borrowed pointers into objects created through rt; the fixture never deletes them.
    gx_ObjectPooling* pool = nullptr;
    gx_UIReferences* hud = nullptr;
    gx_Recoil* recoil = nullptr;
    gx_GunManager* manager = nullptr;
    std::vector<gx_Gun*> guns;
};

TEST_F(GunTest, HeldFireAtSixtyFramesFiresEverySixthFrameAndAtOnceAfterAPause) {
    MakeArmed({kKestrel}, {kKestrel, kKestrel, kKestrel, kKestrel});
    gx_Gun& gun = Gun(0);
    // The frame arithmetic below rests on this value: 0.1 s at 60 frames a second is 6 frames a
    // round.
    ASSERT_NEAR(gun.Info.FireRate, 0.1f, 1e-6f);
    ASSERT_TRUE(gun.CanFire);
    Frames(10);  // the game clock is past one fire interval
    touch.Press(2, Rect("Fire"));
    std::vector<int> shotFrames;
    // 36 frames are 0.6 s, room for about six shots, for example at frames 0, 6, 12, 18, 24 and
    // 30. Ticks are given explicitly because the test depends on the exact step.
    for (int f = 0; f < 36; ++f) {
        const int before = gun.Shots;
        rt.Tick(1.0f / 60);
        if (gun.Shots != before) shotFrames.push_back(f);
    }
    touch.Up(2);
    // Also guards front() and the division by size() - 1 below.
    ASSERT_GE(shotFrames.size(), 5u);
    EXPECT_LE(shotFrames.front(), 1) << "the first shot leaves at once";
    // One round every 6th frame on average (a frame either side where the clock rounds).
    for (size_t i = 1; i < shotFrames.size(); ++i)
        EXPECT_NEAR(shotFrames[i] - shotFrames[i - 1], 6, 1) << testing::PrintToString(shotFrames);
    // The check of single gaps would accept a steady 7 frames; the average would not. Shots at 0,
    // 6, ... 30 give 30 / 5 = 6, while a gun firing every 7th frame averages 7 and fails.
    const float average = static_cast<float>(shotFrames.back() - shotFrames.front()) /
                          static_cast<float>(shotFrames.size() - 1);
    EXPECT_NEAR(average, 6, 0.2f) << testing::PrintToString(shotFrames);
    EXPECT_EQ(gun.bulletsLeft, gun.bulletsPerClip - gun.Shots);
    EXPECT_GT(gun.spread, gun.baseSpread) << "held fire widens the spread";
    // After a pause the next press fires on its first frame.
    for (int f = 0; f < 60; ++f)
        rt.Tick(1.0f / 60);
    const int before = gun.Shots;
    touch.Press(2, Rect("Fire"));
    rt.Tick(1.0f / 60);
    rt.Tick(1.0f / 60);
    // Exactly one more: two ticks are 0.033 s, less than a fire interval, so the one-second pause
    // must not have saved up extra shots.
    EXPECT_EQ(gun.Shots, before + 1);
    touch.Up(2);
}

TEST_F(GunTest, AShotgunTapSendsTenPelletsForOneShell) {
    MakeArmed({kRidgePump}, {kRidgePump, kRidgePump, kRidgePump, kRidgePump});
    gx_Gun& gun = Gun(0);
    Tap();
    // Shots counts pellets while bulletsLeft counts shells, so the two differ for a shotgun,
    // unlike for the rifle above.
    EXPECT_EQ(gun.Shots, 10);
    EXPECT_EQ(gun.bulletsLeft, gun.bulletsPerClip - 1);
}

TEST_F(GunTest, AmmunitionModelsAndKits) {
    gx_GameData::Instance()->AmmoType = AmmunitionType::Bullets;
    MakeArmed({kKestrel}, {kKestrel, kKestrel, kKestrel, kKestrel});
    gx_Gun& gun = Gun(0);
    EXPECT_EQ(gun.bulletsLeft, 50);
    // In the Bullets model numberOfClips holds loose rounds, not magazines: 250 in reserve, and
    // the kit below adds 50 to make 300.
    EXPECT_EQ(gun.numberOfClips, 250);
    // Goes through the event, so it also proves that the spawned gun is subscribed; the later kits
    // call the gun directly.
    gx_EventHandler::OnKitAmmo().Raise(0, 1, 0);
    EXPECT_EQ(gun.numberOfClips, 300);
    EXPECT_EQ(hud->LastLeftNotice, "+50 Kestrel AR Bullets");

    // A Clips gun at its maximum ignores kits; below it, a kit tops it up to the maximum.
    gun.AmmoType = AmmunitionType::Clips;
    gun.numberOfClips = gun.maxNumberOfClips;
    gun.OnPickUpAmmo(0, 3, 0);
    EXPECT_EQ(gun.numberOfClips, gun.maxNumberOfClips);
    // One is missing and three are offered, so the result must stop at the maximum.
    gun.numberOfClips = gun.maxNumberOfClips - 1;
    gun.OnPickUpAmmo(0, 3, 0);
    EXPECT_EQ(gun.numberOfClips, gun.maxNumberOfClips);
}

TEST_F(GunTest, AReloadCutByASwitchResumesWithoutAnotherMagazine) {
    gx_GameData::Instance()->AmmoType = AmmunitionType::Clips;
    MakeArmed({kKestrel, kPike}, {kKestrel, kPike, kKestrel, kKestrel});
    gx_Gun& gun = Gun(0);
    const int clips = gun.numberOfClips;
    Tap();
    touch.Press(2, Rect("Fire"));
    Frames(10);
    touch.Up(2);
    Frames();
    // With a full magazine the final check on bulletsLeft would prove nothing.
    ASSERT_LT(gun.bulletsLeft, gun.bulletsPerClip);
    gun.OnReload();
    Frames(20);  // 0.2 s wait, then the reload runs (2.4 s)
    ASSERT_TRUE(gun.isReloading);
    // The magazine is paid for when the reload starts, not when it ends, which is why a resumed
    // reload must not charge again.
    EXPECT_EQ(gun.numberOfClips, clips - 1);
    manager->TakeSlot(1);
    Frames(60);  // switch time 1 s
    // The two flags part here: inReloadMode remembers that a reload is owed, while isReloading
    // says that one is running. Holstering clears only the second.
    EXPECT_TRUE(gun.inReloadMode);
    EXPECT_FALSE(gun.isReloading);
    manager->TakeSlot(0);
    // Time for the switch back, the wait before the reload, and the reload itself, run again from
    // the draw.
    Frames(60 + 20 + 130);
    EXPECT_FALSE(gun.isReloading);
    EXPECT_EQ(gun.bulletsLeft, gun.bulletsPerClip);
    EXPECT_EQ(gun.numberOfClips, clips - 1) << "the resumed reload takes no other magazine";
}

TEST_F(GunTest, ATapStopsAShellByShellReloadAfterTheCurrentRound) {
    gx_GameData::Instance()->AmmoType = AmmunitionType::Bullets;
    MakeArmed({kRidgePump}, {kRidgePump, kRidgePump, kRidgePump, kRidgePump});
    gx_Gun& gun = Gun(0);
    GameObject* model = rt.CreateGameObject("Model");
    // The model stays inactive until InsertSpeed is set, so the component does not wake with its
    // default speed.
    model->SetActive(false);
    model->transform().SetParent(&gun.transform(), false);
    auto* anim = model->AddComponent<gx_WeaponAnimation>();
    anim->InsertSpeed = 0.2f;
    model->SetActive(true);
    // Three shells are missing, so after the first goes in there is still reloading left to
    // interrupt. The 50 frames let the pump's fire interval pass between taps.
    for (int i = 0; i < 3; ++i) {
        Tap();
        Frames(50);
    }
    ASSERT_EQ(gun.bulletsLeft, gun.bulletsPerClip - 3);
    gun.OnReload();
    Frames(10 + 12);  // the wait, then the first round is in
    ASSERT_TRUE(gun.isReloading);
    Tap();
    Frames(30);
    EXPECT_FALSE(gun.isReloading);
    EXPECT_LT(gun.bulletsLeft, gun.bulletsPerClip) << "stopped before the magazine was full";
    // Counted after the reload has stopped, so only the later tap can raise it.
    const int shots = gun.Shots;
    Frames(50);
    Tap();
    EXPECT_GT(gun.Shots, shots) << "a later tap fires";
}

TEST_F(GunTest, SpreadsWhileAimedAndTheAimPointWithoutAHit) {
    MakeArmed({kLongreach, kKestrel}, {kLongreach, kKestrel, kLongreach, kLongreach});
    gx_Gun& sniper = Gun(0);
    touch.Press(3, Rect("Aim"));
    Frames();
    touch.Up(3);
    Frames(3);
    // Still aimed several frames after the finger lifted: the Aim button toggles and need not be
    // held.
    ASSERT_TRUE(sniper.isAimed);
    // Base and maximum are equal while aimed, so the sniper's spread has no room to grow.
    EXPECT_FLOAT_EQ(sniper.baseSpread, 0.01f);
    EXPECT_FLOAT_EQ(sniper.maxSpread, 0.01f);
    EXPECT_TRUE(manager->IsCurrentWeaponAimed());
    // Nothing in front: the point is 100 m ahead of the camera, not the bare direction × 100.
    player->transform().SetPosition(Vector3(5, 0, 7));
    Frames();
    // The player was moved off the origin to tell the two formulas apart: looking along +z from z
    // = 7, the point lies at z = 107, while the bare direction × 100 would give 100.
    const Vector3 point = sniper.AimPoint();
    const Vector3 expected = camera->transform().position() + camera->transform().forward() * 100;
    EXPECT_LT(Vector3::Distance(point, expected), 1e-3f);
}

TEST_F(GunTest, WithoutAPlayerCameraAGunDoesNotFireAndSaysSoOnce) {
    MakeArmed({kKestrel}, {kKestrel, kKestrel, kKestrel, kKestrel},
              [](gx_Gun& g) { g.PlayerCamera.reset(); });
    gx_Gun& gun = Gun(0);
    touch.Press(2, Rect("Fire"));
    Frames(20);
    touch.Up(2);
    Frames();
    EXPECT_EQ(gun.Shots, 0);
    EXPECT_EQ(gun.bulletsLeft, gun.bulletsPerClip) << "no round is spent on a shot that cannot leave";
    // Fire was held for 20 frames, yet the warning is logged a single time.
    EXPECT_EQ(Logged(LogLevel::Warning, "the player has no camera, so this gun cannot aim or fire."), 1u);
}

TEST_F(GunTest, FireModesStayOnTheirGun) {
    MakeArmed({kKestrel, kKestrel, kTern}, {kKestrel, kTern, kKestrel, kKestrel}, [](gx_Gun& g) {
        // Both rifles share one GunID, so only the object name can single out the first.
        if (g.GunID == kKestrel && g.gameObject().name() == "Gun0") g.CanSemi = g.CanSingle = false;
    });
    gx_Gun& onlyAuto = Gun(0);
    onlyAuto.ChangeFireMode();
    EXPECT_EQ(onlyAuto.Type, GunType::Machinegun);
    EXPECT_EQ(manager->SwitchSounds, 1) << "the switch sound plays also when nothing changed";
    gx_Gun& other = Gun(1);
    other.CanSemi = other.CanSingle = true;
    other.ChangeFireMode();
    EXPECT_EQ(other.Type, GunType::Burst);
    EXPECT_EQ(onlyAuto.Type, GunType::Machinegun) << "two guns of one weapon keep their modes";
    // A mode change is written to the gun itself; the catalogue entry is shared by every gun with
    // that id.
    EXPECT_EQ(gx_GameData::Instance()->AllWeapons[kKestrel].Type, GunType::Machinegun)
        << "catalogue untouched";
    EXPECT_STREQ(other.FireTypeText(), "SEMI");
}

TEST_F(GunTest, RecoilKicksUpAndSettlesBackWithoutJumpingToTheMaximum) {
    MakeArmed({kKestrel}, {kKestrel, kKestrel, kKestrel, kKestrel});
    touch.Press(2, Rect("Fire"));
    Frames(10);
    // Euler angles may be reported as 0 to 360, so a kick of 5 degrees upwards can read 355.
    // DeltaAngle turns that into -5, which makes the sign test meaningful.
    const float pitch = Mathf::DeltaAngle(0, recoil->Pivot.get()->localEulerAngles().x);
    EXPECT_LT(pitch, 0) << "the kick turns the view up";
    touch.Up(2);
    Frames(2);
    EXPECT_LT(recoil->Recoil, recoil->MaxRecoil);
    Frames(200);
    EXPECT_NEAR(recoil->Recoil, 0, 0.05f);
}

TEST_F(GunTest, TheStoredLoadoutOfTheClassScreenIsWhatThePlayerSpawnsWith) {
    menu->PlayerClass = PlayerClass::Recon;
    // The keys end in the class name, so they count only for the Recon class chosen above, and
    // they must be stored before the spawn.
    PlayerPrefs::SetInt("PrimaryIDRecon", kRidgePump);
    PlayerPrefs::SetInt("SecundaryIDRecon", kTern);
    PlayerPrefs::SetInt("KnifeIDRecon", 2);  // an SMG in the knife slot: the designer's knife stays
    PlayerPrefs::SetInt("GrenadeIDRecon", kLongreach);  // not a grenade: the designer's grenade stays
    // The loadout lists knife before grenade, but the slots hold them the other way round: grenade
    // in slot 2, knife in slot 3.
    MakeArmed({kKestrel, kTern, kRidgePump, kPike, kFrag, kKnife}, {kKestrel, kPike, kKnife, kFrag});
    EXPECT_EQ(manager->PlayerEquip[0].get()->GunID, kRidgePump);
    EXPECT_EQ(manager->PlayerEquip[1].get()->GunID, kTern);
    EXPECT_EQ(manager->PlayerEquip[2].get()->GunID, kFrag);
    EXPECT_EQ(manager->PlayerEquip[3].get()->GunID, kKnife);
}

TEST_F(GunTest, SlotsKeysWheelAndLoadoutByClass) {
    menu->PlayerClass = PlayerClass::Recon;
    MakeArmed({kKestrel, kLongreach, kPike, kFrag, kKnife}, {kKestrel, kPike, kKnife, kFrag}, {},
              [](gx_GunManager& m) {
                  // Only Recon differs from the common loadout, so drawing the Longreach proves
                  // that the class was honoured.
                  m.m_ReconClass = {kLongreach, kPike, kKnife, kFrag};
              });
    EXPECT_EQ(manager->GetCurrentGunID(), kLongreach) << "the Recon loadout";
    EXPECT_EQ(manager->PlayerEquip[2].get()->GunID, kFrag) << "slot 2 takes Special";
    EXPECT_EQ(manager->PlayerEquip[3].get()->GunID, kKnife) << "slot 3 takes Knife";

    Key(KeyCode::Alpha1);  // already current: nothing
    EXPECT_TRUE(manager->CanSwich);
    Key(KeyCode::Alpha2);
    EXPECT_EQ(manager->m_Current, 1);
    EXPECT_FALSE(manager->CanSwich);
    Key(KeyCode::Alpha3);  // during the switch: nothing
    EXPECT_EQ(manager->m_Current, 1);
    Frames(55);
    EXPECT_TRUE(manager->CanSwich);
    // Gun() counts carried guns, not slots: Gun(2) is the Pike of slot 1, and Gun(1) the Longreach
    // of slot 0 just put away.
    EXPECT_TRUE(Gun(2).isActiveAndEnabled());
    EXPECT_FALSE(Gun(1).isActiveAndEnabled());

    struct Case {
        int from;
        bool next;
        int to;
    };
    // Covers both wraps, 0 back to 3 and 3 on to 0, and a plain step each way. m_Current is set by
    // hand to pick the start.
    for (const Case c : {Case{0, false, 3}, Case{3, true, 0}, Case{1, true, 2}, Case{2, false, 1}}) {
        manager->m_Current = c.from;
        EXPECT_EQ(c.next ? manager->SwitchNext() : manager->SwitchPrevious(), c.to) << c.from;
        // Lets the switch finish, since another is refused while one is running.
        Frames(55);
    }
    // The wheel goes through the same path.
    manager->m_Current = 0;
    Input::state().SetAxisOverride("Mouse ScrollWheel", -1);
    Frames();
    // Cleared after one run of frames, or the wheel would keep scrolling through the frames that
    // follow.
    Input::state().ClearAxisOverride("Mouse ScrollWheel");
    EXPECT_EQ(manager->m_Current, 3);
    Frames(55);

    // Quick grenade with an empty hand does nothing; quick knife while the knife is current does nothing.
    manager->PlayerEquip[2].get()->bulletsLeft = 0;
    manager->m_Current = 0;
    Key(KeyCode::G);
    EXPECT_FALSE(manager->isFastFire);
    manager->m_Current = 3;
    Key(KeyCode::V);
    EXPECT_FALSE(manager->isFastFire);
    // A loadout id the player does not carry leaves the slot empty and says so.
    EXPECT_EQ(manager->GetGunOnListById(7), nullptr);
    EXPECT_EQ(Logged(LogLevel::Error, "Gun: 7 has not been added on this player list."), 1u);
}

}  // namespace
}  // namespace kora::test
