// Auto-fire against a stand-in body: the lock fills over WaitToFireTime, then the gun may fire each frame;
// team-mates (players and bots) are never locked in team modes, anyone is in free-for-all; weapon types set
// the range; a short loss keeps the lock.

#include <optional>

#include "core/game_data.h"
#include "platform/physics/box_collider.h"
#include "player/aim_team.h"
#include "player/auto_weapon_fire.h"
#include "player_fixture.h"

namespace kora::test {
namespace {

// A body's team as its player settings (or a bot's agent) report it.
class TeamStandIn : public Component, public AimTeam {
  public:
    std::optional<Team> team;
    std::optional<Team> TeamOfBody() const override { return team; }
};

// The gun's side of auto-fire: it asks once per frame and counts the frames it fired.
class GunStandIn : public Component {
  public:
    Ref<gx_AutoWeaponFire> autoFire;
    int fired = 0;
    bool firing = false;
    void Update() override {
        gx_AutoWeaponFire* a = autoFire.get();
        firing = a != nullptr && a->Fire();
        fired += firing;
    }
};

class AutoFireTest : public PlayerTest {
  protected:
    AutoFireTest() { gx_GameData::Instance()->AutoWeaponFire = true; }

    // The local player at the origin looking along +z, with auto-fire and the bar of the touch controls.
    void MakeShooter() {
        MakePlayer();
        autoFire = player->AddComponent<gx_AutoWeaponFire>();
        autoFire->BarUI = &controls->transform().Find("AutoFireBar")->gameObject();
        autoFire->BarImage =
            controls->transform().Find("AutoFireBar/Fill")->gameObject().GetComponent<Image>();
        gun = player->AddComponent<GunStandIn>();
        gun->autoFire = autoFire;
        player->SetActive(true);
        Spawn();
        Frames();
    }
    // A body straight ahead at `distance` metres: its chest collider carries `tag`.
    void MakeBody(float distance, const std::string& tag = "BodyPart") {
        body = rt.CreateGameObject("Enemy");
        body->transform().SetPosition(Vector3(0, 0, distance));
        team = body->AddComponent<TeamStandIn>();
        GameObject* chest = rt.CreateGameObject("Chest");
        chest->transform().SetParent(&body->transform(), false);
        chest->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
        chest->SetTag(tag);
        chest->AddComponent<BoxCollider>()->size = Vector3(0.6f, 0.6f, 0.6f);
        Frames();
    }
    void MoveBody(float x) { body->transform().SetPosition(Vector3(x, 0, body->transform().position().z)); }
    int WeaponOfType(GunType type) {
        const auto& all = gx_GameData::Instance()->AllWeapons;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].Type == type) return static_cast<int>(i);
        ADD_FAILURE() << "no weapon of that type in the catalogue";
        return 0;
    }
    // Frames until the gun fires (limit: `max`), -1 if it never does.
    int FramesToFire(int max = 120) {
        for (int f = 1; f <= max; ++f) {
            Frames();
            if (gun->firing) return f;
        }
        return -1;
    }
    float fill() { return autoFire->BarImage.get()->fill(); }
    bool barShown() { return autoFire->BarUI.get()->activeSelf(); }

    gx_AutoWeaponFire* autoFire = nullptr;
    GunStandIn* gun = nullptr;
    GameObject* body = nullptr;
    TeamStandIn* team = nullptr;
};

TEST_F(AutoFireTest, BarFillsOverTheWaitThenTheGunFiresUntilTheTargetIsLost) {
    MakeShooter();
    EXPECT_FALSE(barShown());
    MakeBody(10);  // one frame on target
    Frames(24);
    EXPECT_EQ(gun->fired, 0);
    EXPECT_TRUE(barShown());
    EXPECT_NEAR(fill(), 25 * kDt / autoFire->WaitToFireTime, 0.03f);
    const int more = FramesToFire();
    EXPECT_NEAR(25 + more, autoFire->WaitToFireTime / kDt + 1, 1.5f) << "fires once the wait is over";
    EXPECT_FALSE(barShown());
    Frames(10);
    EXPECT_EQ(gun->fired, 11) << "and every frame after";

    MoveBody(5);  // off the crosshair
    Frames();
    EXPECT_FALSE(gun->firing);
    Frames(15);
    EXPECT_FALSE(autoFire->HitSome);
    EXPECT_EQ(autoFire->waitTime, 0);
    EXPECT_EQ(fill(), 0);
    MoveBody(0);
    Frames(10);
    EXPECT_FALSE(gun->firing) << "a new target is locked from zero";
    EXPECT_TRUE(barShown());
}

TEST_F(AutoFireTest, ALossShorterThanTheKeepTimeKeepsTheLock) {
    MakeShooter();
    MakeBody(10);
    ASSERT_GT(FramesToFire(), 0);
    struct Case {
        int framesAway;
        bool firesAtOnce;
    };
    for (const Case c : {Case{5, true}, Case{10, true}, Case{16, false}}) {
        MoveBody(5);
        Frames(c.framesAway);
        EXPECT_FALSE(gun->firing);
        MoveBody(0);
        Frames();
        EXPECT_EQ(gun->firing, c.firesAtOnce) << c.framesAway << " frames away";
        if (!c.firesAtOnce) {
            ASSERT_GT(FramesToFire(), 40) << "locked again from zero";
        }
    }
}

TEST_F(AutoFireTest, TeamModesNeverLockOntoTeamMatesPlayersOrBots) {
    EnterRoom("TDM", "Delta");
    MakeShooter();
    MakeBody(10);
    MoveBody(5);  // out of view until each case has set the body's team
    Frames(20);
    struct Case {
        const char* tag;
        std::optional<Team> team;
        bool locks;
    };
    const Case cases[] = {
        {"BodyPart", Team::Delta, false}, {"AI", Team::Delta, false},       {"BodyPart", Team::Recon, true},
        {"AI", Team::Recon, true},        {"BodyPart", std::nullopt, true}, {"Untagged", Team::Recon, false},
    };
    for (const Case& c : cases) {
        body->transform().GetChild(0)->gameObject().SetTag(c.tag);
        team->team = c.team;
        MoveBody(0);
        const int frames = FramesToFire(80);
        EXPECT_EQ(frames > 0, c.locks) << c.tag << " " << (c.team ? static_cast<int>(*c.team) : -1);
        if (!c.locks) {
            EXPECT_EQ(fill(), 0) << c.tag << ": the bar never fills";
        }
        MoveBody(5);  // lose the lock before the next body
        Frames(20);
    }
}

TEST_F(AutoFireTest, FreeForAllLocksOntoAnyBody) {
    EnterRoom("FFA", "All");
    MakeShooter();
    MakeBody(10, "AI");
    team->team = Team::All;
    EXPECT_GT(FramesToFire(), 0);
}

TEST_F(AutoFireTest, WeaponTypeSetsTheRangeAndGrenadesNeverFire) {
    MakeShooter();
    struct Case {
        GunType type;
        float distance;
        bool fires;
    };
    const Case cases[] = {
        {GunType::Knife, 2.5f, true},    {GunType::Knife, 5, false},       {GunType::Grenade, 5, false},
        {GunType::Machinegun, 45, true}, {GunType::Machinegun, 60, false}, {GunType::Sniper, 140, true},
        {GunType::Sniper, 160, false},
    };
    for (const Case& c : cases) {
        gx_EventHandler::ChangeWeaponEvent(WeaponOfType(c.type));
        MakeBody(c.distance);
        EXPECT_EQ(FramesToFire(80) > 0, c.fires) << static_cast<int>(c.type) << " at " << c.distance << " m";
        rt.Destroy(body);
        Frames(20);
    }
}

TEST_F(AutoFireTest, SwitchedOffByTheCatalogueOrBlindWithoutACamera) {
    gx_GameData::Instance()->AutoWeaponFire = false;
    GameObject* off = rt.CreateGameObject("Off");
    EXPECT_FALSE(off->AddComponent<gx_AutoWeaponFire>()->enabled());

    gx_GameData::Instance()->AutoWeaponFire = true;
    GameObject* blind = rt.CreateGameObject("Blind");
    auto* noCamera = blind->AddComponent<gx_AutoWeaponFire>();
    MakeBody(2);
    EXPECT_EQ(noCamera->PlayerCamera.get(), nullptr);
    for (int i = 0; i < 80; ++i)
        EXPECT_FALSE(noCamera->Fire());
}

}  // namespace
}  // namespace kora::test
