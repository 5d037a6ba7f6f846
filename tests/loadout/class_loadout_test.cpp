/*
 * Checks how a player's class and its four weapon choices are stored, read back and handed to the
 * gun manager, and how the class-editing screen changes them. The manager tests write preferences
 * directly, let gx_ClassManager read them, and use a fake gun manager to see which choices are
 * accepted. The screen tests load the real scene, press its buttons by path and compare the shown
 * text with the stored keys. Preferences and the manager instance belong to the current Runtime,
 * so each test sets up a Runtime and its Scope before touching either.
 */
#include <gtest/gtest.h>

#include "tests/loadout/quiet_runtime.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/player_properties.h"
#include "loadout/class_customize.h"
#include "loadout/class_key.h"
#include "loadout/class_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene_system.h"
#include "platform/ui/rect_transform.h"
#include "support/lobby_driver.h"

namespace kora::test {
namespace {

struct Record {
    int primary, secondary, knife, grenade;
};

Record Of(gx_ClassManager& m, PlayerClass pc) {
    // Slots 0 to 3 are primary, secondary, knife and grenade, in the order of the Record fields.
    // The fallback of -1 matches no expected id, so a class or slot without a value makes the
    // comparison fail.
    return {m.CurrentOr(pc, 0, -1), m.CurrentOr(pc, 1, -1), m.CurrentOr(pc, 2, -1), m.CurrentOr(pc, 3, -1)};
}

void ExpectRecord(Record r, int p, int s, int k, int g) {
    EXPECT_EQ(r.primary, p);
    EXPECT_EQ(r.secondary, s);
    EXPECT_EQ(r.knife, k);
    EXPECT_EQ(r.grenade, g);
}

TEST(ClassManagerTest, AFreshStoreGivesTheDefaultsAndClassCodesOutsideTheRangeAreIgnored) {
    Runtime rt(Quiet());
    Runtime::Scope scope(rt);
    gx_ClassManager& m = *gx_ClassManager::Instance();
    EXPECT_EQ(m.m_Class, PlayerClass::Assault);
    ExpectRecord(Of(m, PlayerClass::Assault), 0, 10, 14, 12);  // content/ClassManager.json
    ExpectRecord(Of(m, PlayerClass::Recon), 8, 11, 14, 13);

    gx_ClassManager code;  // the construction defaults
    // With nothing stored, GetID falls back to the defaults of the object it is called on. This
    // one was built without the content file, so it keeps 0 to 3 and not the ids checked above.
    code.GetID();
    ExpectRecord(Of(code, PlayerClass::Support), 0, 1, 2, 3);

    struct Case {
        int stored;
        PlayerClass before, after;
    } cases[] = {{1, PlayerClass::Recon, PlayerClass::Engineer},
                 {3, PlayerClass::Assault, PlayerClass::Recon},
                 {7, PlayerClass::Support, PlayerClass::Support},
                 {-1, PlayerClass::Recon, PlayerClass::Recon}};
    // Each row starts from a chosen class so that a change and a refusal look different. A stored
    // 1 turns Recon into Engineer, while 7 and -1 leave the class that was set before.
    for (const Case& c : cases) {
        PlayerPrefs::SetInt(ClassKey::ClassType, c.stored);
        m.m_Class = c.before;
        m.GetID();
        EXPECT_EQ(m.m_Class, c.after) << "ClassID " << c.stored;
    }
}

TEST(ClassManagerTest, SaveAndDeleteUseTheStoredKeysLetterForLetter) {
    // The process id keeps test runs going on at the same time out of each other's file. The file
    // is also removed first, since leftover choices would replace the defaults the test relies on.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kora-loadout-" + std::to_string(getpid()) + ".prefs"))
            .string();
    std::filesystem::remove(path);
    {
        Runtime rt(Quiet(path));
        Runtime::Scope scope(rt);
        gx_ClassManager& m = *gx_ClassManager::Instance();
        m.PrimarySupport = 5;
        m.SaveClass();
        // The space at the end belongs to the key. Tidying it up would make choices already stored
        // on a device unreadable, and the same goes for the spelling of the Engineer keys.
        EXPECT_TRUE(PlayerPrefs::HasKey("PrimaryIDSupport "));
        EXPECT_FALSE(PlayerPrefs::HasKey("PrimaryIDSupport"));
        // Only the Support primary was changed, yet the Engineer knife is stored with its default
        // of 14: SaveClass writes unchanged choices too.
        EXPECT_EQ(PlayerPrefs::GetInt("KnifeIDEnginner"), 14);
        // The preferences have to be in the file before this Runtime ends, because the next one
        // starts from the file alone.
        PlayerPrefs::Save();
    }
    {
        // The device store opened again reads the Support choice back from the same key.
        Runtime rt(Quiet(path));
        Runtime::Scope scope(rt);
        gx_ClassManager& m = *gx_ClassManager::Instance();
        EXPECT_EQ(m.PrimarySupport, 5);
        // Both class keys are set so that the checks below can show that DeleteKeys removes the
        // weapon choices and spares the chosen class.
        PlayerPrefs::SetInt(ClassKey::ClassType, 2);
        PlayerProperties::SavePlayerClass(PlayerClass::Support);
        m.DeleteKeys();
        for (std::string_view key : ClassKey::kLoadoutKeys)
            EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_TRUE(PlayerPrefs::HasKey(ClassKey::ClassType));
        EXPECT_TRUE(PlayerPrefs::HasKey(PlayerProperties::PLAYER_CLASS_KEY()));
        // The field still holds 5 from the file until GetID reads again; with the key gone, it
        // returns to the default.
        m.GetID();
        EXPECT_EQ(m.PrimarySupport, m.DefaulPrimarySupport);
    }
    std::filesystem::remove(path);
}

// A gun manager as the class manager sees it: which weapons it carries, of which type.
class FakeGunManager : public ClassLoadOutTarget {
  public:
    // Indexed by the numeric value of the class, so only 0 to 3 are valid.
    PlayerClassLoadOut records[4];
    // Empty until FillEquipment is called, which lets a test tell a call that never came from one
    // with default values.
    std::optional<PlayerClassLoadOut> filled;
    PlayerClass match = PlayerClass::Recon;

    PlayerClassLoadOut& LoadOutOf(PlayerClass pc) override { return records[static_cast<int>(pc)]; }
    // Carries 0–13 but not 3; 2 is an SMG, 12–13 grenades, 14 (the knife) is missing.
    bool TakesInSlot(int id, LoadOutSlot slot) const override {
        if (id < 0 || id > 13 || id == 3) return false;
        const bool grenade = id >= 12;
        if (slot == LoadOutSlot::Grenade) return grenade;
        // No carried weapon fits the knife slot, so a stored knife choice is refused whatever its
        // id.
        if (slot == LoadOutSlot::Knife) return false;
        return !grenade;
    }
    void FillEquipment(const PlayerClassLoadOut& r) override { filled = r; }
    PlayerClass MatchClass() const override { return match; }
};

TEST(ClassManagerTest, StoredChoicesReachTheGunManagerAndUnfitOnesKeepTheDesignersRecord) {
    Runtime rt(Quiet());
    Runtime::Scope scope(rt);
    PlayerPrefs::SetInt("PrimaryIDRecon", 9);
    PlayerPrefs::SetInt("SecundaryIDRecon", 3);  // not carried
    PlayerPrefs::SetInt("KnifeIDRecon", 2);      // an SMG in the knife slot
    PlayerPrefs::SetInt("GrenadeIDRecon", 12);
    gx_ClassManager& m = *gx_ClassManager::Instance();
    FakeGunManager gm;
    for (PlayerClassLoadOut& r : gm.records)
        r = {1, 10, 2, 13};  // designer's records: knife slot holds 2
    m.SetUpClasses(gm);
    const PlayerClassLoadOut recon = gm.records[static_cast<int>(PlayerClass::Recon)];
    EXPECT_EQ(recon.primary, 9);
    // The stored 3 is refused, so the 10 from the designer's record stays. Each slot is judged
    // alone: the primary and the grenade of the same class still take their stored values.
    EXPECT_EQ(recon.secondary, 10);
    EXPECT_EQ(recon.Knife, 2);
    EXPECT_EQ(recon.Special, 12);
    // Nothing stored for Assault: the designer's record holds.
    EXPECT_EQ(gm.records[static_cast<int>(PlayerClass::Assault)].primary, 1);
    ASSERT_TRUE(gm.filled.has_value());
    // The equipment is filled from the record of the match class, here Recon, after the stored
    // choices were applied; the designer's record would give 1 and 13.
    EXPECT_EQ(gm.filled->primary, 9);
    EXPECT_EQ(gm.filled->Special, 12);

    FakeGunManager outside;
    // The value 9 lies outside the four records, so SetUpClasses has to reject it before using it
    // to look up a loadout.
    outside.match = static_cast<PlayerClass>(9);
    m.SetUpClasses(outside);
    EXPECT_FALSE(outside.filled.has_value()) << "a class outside the enumeration fills nothing";
}

// The class-editing scene, driven through its buttons.
class ClassScreenTest : public ::testing::Test {
  protected:
    ClassScreenTest() : rt(Quiet()), scope(rt), driver(rt) {
        rt.scenes().LoadSceneNow("ClassCustomize");
        Frames(2);
        screen = FindInScene();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            rt.Tick(0.02f);
    }
    gx_ClassCustomize* FindInScene() {
        GameObject* go = driver.Resolve("ClassEditor");
        // The result is null when the scene has no such object, so tests check screen before they
        // go on.
        return go != nullptr ? go->GetComponent<gx_ClassCustomize>() : nullptr;
    }
    bool Tap(const std::string& path) {
        const bool ok = driver.Tap(path);
        // A frame runs after the press so that the screen has handled it before the caller reads
        // texts or preferences.
        Frames();
        return ok;
    }
    // Names shown by the open weapon list.
    std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        GameObject* list = driver.Resolve("ClassCanvas/WeaponList");
        for (int i = 0; i < list->transform().childCount(); ++i)
            names.push_back(driver.TextOf("ClassCanvas/WeaponList/[" + std::to_string(i) + "]/Name"));
        return names;
    }

    // Members are built in this order and destroyed in reverse. The scope and the driver both use
    // the Runtime, so it has to be declared first.
    Runtime rt;
    Runtime::Scope scope;
    LobbyDriver driver;
    gx_ClassCustomize* screen = nullptr;
};

TEST_F(ClassScreenTest, OpensOnAssaultAndSlotListsOfferWeaponsByType) {
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver.TextOf("ClassCanvas/Slots/Primary/Name"), "KESTREL AR");
    EXPECT_EQ(driver.TextOf("ClassCanvas/Slots/Knife/Name"), "COMBAT KNIFE");
    ASSERT_TRUE(Tap("ClassCanvas/Slots/Primary")) << driver.error();
    const std::vector<std::string> primary = ListNames();
    ASSERT_TRUE(Tap("ClassCanvas/Slots/Secundary")) << driver.error();
    // The second list replaces the first while it is open; had it been added to it, the names
    // would appear twice.
    EXPECT_EQ(ListNames(), primary) << "both gun slots offer the same weapons";
    EXPECT_EQ(std::count(primary.begin(), primary.end(), "COMBAT KNIFE"), 0);
    EXPECT_EQ(std::count(primary.begin(), primary.end(), "FRAG GRENADE"), 0);
    ASSERT_TRUE(Tap("ClassCanvas/Slots/Knife"));
    EXPECT_EQ(ListNames(), std::vector<std::string>{"COMBAT KNIFE"});
    ASSERT_TRUE(Tap("ClassCanvas/Slots/Grenade"));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"FRAG GRENADE", "FIRE GRENADE"}));
}

TEST_F(ClassScreenTest, AClassChoiceStoresBothClassKeysAndAWeaponChoiceStoresOneKey) {
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Tap("ClassCanvas/Classes/Engineer")) << driver.error();
    // The class is kept under two separate keys, one read by the class manager and one by
    // PlayerProperties, and a press has to update both.
    EXPECT_EQ(PlayerPrefs::GetInt(ClassKey::ClassType, -1), 1);
    EXPECT_EQ(PlayerProperties::GetSavePlayerClass(), PlayerClass::Engineer);
    EXPECT_EQ(driver.TextOf("ClassCanvas/ClassText"), "ENGINEER CLASS");
    EXPECT_EQ(driver.TextOf("ClassCanvas/Slots/Primary/Name"), "RIDGE PUMP");
    GameObject* engineer = driver.Resolve("ClassCanvas/Classes/Engineer");
    GameObject* assault = driver.Resolve("ClassCanvas/Classes/Assault");
    // The selected class is marked by a button 10 units taller than the others.
    EXPECT_FLOAT_EQ(engineer->GetComponent<RectTransform>()->size().y,
                    assault->GetComponent<RectTransform>()->size().y + 10);

    // The selected class pressed again writes nothing.
    PlayerPrefs::DeleteKey(ClassKey::ClassType);
    // With the key deleted beforehand, any write by this press would bring it back and be noticed.
    ASSERT_TRUE(Tap("ClassCanvas/Classes/Engineer"));
    EXPECT_FALSE(PlayerPrefs::HasKey(ClassKey::ClassType));

    ASSERT_TRUE(Tap("ClassCanvas/Slots/Primary"));
    ASSERT_TRUE(Tap("ClassCanvas/WeaponList/[1]")) << driver.error();  // the second offered gun: Maul Auto
    // The path index 1 is a position in the list, counted from zero, while the stored 7 is the
    // weapon's id.
    EXPECT_EQ(PlayerPrefs::GetInt("PrimaryIDEnginner", -1), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("SecundaryIDEnginner")) << "one key per choice";
    EXPECT_EQ(driver.TextOf("ClassCanvas/Slots/Primary/Name"), "MAUL AUTO");
    EXPECT_EQ(driver.Resolve("ClassCanvas/WeaponList")->transform().childCount(), 0) << "the list closes";
}

}  // namespace
}  // namespace kora::test
