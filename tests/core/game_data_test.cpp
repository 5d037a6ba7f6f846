/*
 * Checks the game catalogue from two sides: the authored content as gx_GameData::Instance() loads
 * it, and small catalogues filled by hand so that the expected index, role or text is known.
 * Instance() answers for the runtime whose Scope is current, so a test that needs other content or
 * a second client builds a Runtime and opens a Scope first. Coins and flags pass through
 * PlayerPrefs, and their keys are spelled out as literals because saved data depends on them. The
 * sign-in tests share CurrentTeamUser, which one call sets and a later one may replace or clear,
 * so their order of calls matters.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include "core/game_data.h"
#include "core/password_digest.h"
#include "core/properties_keys.h"
#include "core_fixture.h"

namespace kora {
namespace {

using test::CoreTest;

gx_GunInfo Gun(std::string name) {
    gx_GunInfo g;
    g.Name = std::move(name);
    return g;
}

TEST_F(CoreTest, AuthoredCatalogueLoadsWithTheDesignerContent) {
    // A refused catalogue gives null, so the test has to stop here before the pointer is used.
    gx_GameData* data = gx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, gx_GameData::Instance());  // loaded once, kept

    ASSERT_GE(data->AllWeapons.size(), 14u);
    // The multiset keeps a count per type for the minimums below, while the set drops repeated
    // names so that its size can be compared with the number of weapons.
    std::multiset<GunType> types;
    std::set<std::string> names;
    for (const gx_GunInfo& g : data->AllWeapons) {
        types.insert(g.Type);
        names.insert(g.Name);
        EXPECT_FALSE(g.PickUpTemplate.empty()) << g.Name;
        EXPECT_GT(g.FireRate, 0) << g.Name;
        // Taken off every speed of the holder: more than 3 pins the walk to the 2 m/s floor.
        EXPECT_TRUE(g.Weight >= 0 && g.Weight <= 3) << g.Name << " weighs " << g.Weight;
    }
    // GetWeaponID returns the first index of a name, so a second weapon of that name could not be
    // reached through it. With 14 weapons and one repeated name the set holds 13 and this fails.
    EXPECT_EQ(names.size(), data->AllWeapons.size()) << "weapon names are lookup keys";
    for (GunType t :
         {GunType::Machinegun, GunType::Burst, GunType::Shotgun, GunType::Sniper, GunType::Pistol})
        EXPECT_GE(types.count(t), 2u) << NameOf(t);
    EXPECT_GE(types.count(GunType::Grenade), 2u);
    EXPECT_GE(types.count(GunType::Knife), 1u);
    // Looked up by exact text, with -1 for not found, so renaming either grenade in the content
    // fails here even though the weapon is still there.
    EXPECT_EQ(data->GetWeaponID("Frag Grenade") >= 0, true);
    EXPECT_EQ(data->GetWeaponID("Fire Grenade") >= 0, true);

    EXPECT_GE(data->AllScenes.size(), 2u);
    std::set<GameMode> modes;
    for (const auto& m : data->m_GameModesAvailables)
        modes.insert(m.m_GameMode);
    // Whole sets are compared: an extra mode fails just like a missing one, while a mode listed
    // twice passes.
    EXPECT_EQ(modes, (std::set<GameMode>{GameMode::TDM, GameMode::FFA, GameMode::CTF, GameMode::DM}));
    EXPECT_EQ(data->Team1Name, "Delta");
    EXPECT_EQ(data->Team2Name, "Recon");
    EXPECT_FALSE(data->Player1.empty());
    EXPECT_FALSE(data->Player2.empty());
    EXPECT_FALSE(data->BotTeam1.empty());
    EXPECT_FALSE(data->BotTeam2.empty());

    std::set<Role> roles;
    for (const GameTeamInfo& member : data->GameTeam) {
        roles.insert(member.m_Role);
        // With a start position of 0, rfind can match at index 0 alone, which makes this a prefix
        // test.
        EXPECT_EQ(member.Password.rfind("$argon2id$", 0), 0u) << member.UserName << " must hold a digest";
        EXPECT_FALSE(data->CheckPasswordUse(member.UserName, "")) << member.UserName;
        EXPECT_FALSE(data->CheckPasswordUse(member.UserName, member.Password)) << "the digest is no password";
    }
    EXPECT_EQ(roles, (std::set<Role>{Role::Admin, Role::Moderator}));
    // The refused attempts above must not leave a signed-in user behind.
    EXPECT_FALSE(data->CurrentTeamUser.has_value());
}

TEST_F(CoreTest, WeaponLookupNeverFailsAndFindsTheFirstOfDuplicates) {
    gx_GameData data;
    // "A" stands at 0 and 2 to show which duplicate a lookup by name finds; four entries make 3
    // the last valid index.
    data.AllWeapons = {Gun("A"), Gun("B"), Gun("A"), Gun("C")};
    const int count = static_cast<int>(data.AllWeapons.size());
    // Addresses are compared because the two weapons named "A" look alike by name. The indices -1,
    // INT32_MIN and count (4) fall back to entry 0, so even the -1 that GetWeaponID gives for an
    // unknown name leads to a usable weapon.
    EXPECT_EQ(&data.GetWeapon(-1), &data.AllWeapons[0]);
    EXPECT_EQ(&data.GetWeapon(count), &data.AllWeapons[0]);
    EXPECT_EQ(&data.GetWeapon(INT32_MIN), &data.AllWeapons[0]);
    EXPECT_EQ(&data.GetWeapon(count - 1), &data.AllWeapons[3]);
    EXPECT_EQ(&data.GetWeapon(1), &data.AllWeapons[1]);

    EXPECT_EQ(data.GetWeaponID("A"), 0);
    EXPECT_EQ(data.GetWeaponID("C"), 3);
    EXPECT_EQ(data.GetWeaponID("a"), -1);  // case-sensitive
    EXPECT_EQ(data.GetWeaponID("Missing"), -1);

    gx_GameData empty;  // only reachable by hand: loading refuses it
    // There is no entry 0 to fall back on, so the lookup hands out a nameless weapon and logs one
    // error.
    EXPECT_EQ(empty.GetWeapon(0).Name, "");
    EXPECT_EQ(Errors("without weapons"), 1u);
}

TEST_F(CoreTest, CatalogueWithoutWeaponsOrWithBadEnumsIsRefused) {
    const std::string dir = ::testing::TempDir() + "/kora-core-bad-catalogue";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"AllWeapons": []})", "AllWeapons is empty"},
        {R"({"AllWeapons": [{"Name": "X", "Type": "Laser"}]})", "unknown member name 'Laser'"},
        {R"({"AllWeapons": [{"Name": "X", "Type": 9}]})", "outside the enumeration"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the runtime reads it. Opening it truncates the file, so each case replaces the one
        // before.
        std::ofstream(dir + "/GameData.json") << c.json;
        RuntimeOptions o = test::CoreOptions("bad");
        o.content = std::make_shared<ContentLibrary>(dir);
        Runtime bad(o);
        // Without this scope Instance() would answer for the fixture's runtime, which has the
        // authored catalogue, and not for the one with the bad content.
        Runtime::Scope s(bad);
        EXPECT_EQ(gx_GameData::Instance(), nullptr) << c.json;
        EXPECT_TRUE(bad.log().Contains(c.error)) << c.json;
    }
}

TEST_F(CoreTest, PlayerNameChecks) {
    gx_GameData data;
    GameTeamInfo staff;
    staff.UserName = "[Dev]Rex";
    data.GameTeam = {staff};
    struct Case {
        const char* name;
        // 1 is a staff name, 2 a refused name and 0 an accepted one. An opening [ or { refuses a
        // name at its start or its end, while a closing bracket alone passes, as "Ann]" shows.
        int expected;
    } cases[] = {
        {"[Dev]Rex", 1},  // staff first, brackets and all
        {"[Dev]rex", 2},  // exact match only
        {"Ann[", 2},     {"{Ann}", 2}, {"Ann]", 0}, {"Ann}", 0}, {"Ann", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.CheckPlayerName(c.name), c.expected) << c.name;

    // Set by hand in place of a real sign-in. The refused name has to be tried first, since the
    // accepted one clears the field.
    data.CurrentTeamUser = staff;
    EXPECT_EQ(data.CheckPlayerName("{x"), 2);
    EXPECT_TRUE(data.CurrentTeamUser.has_value()) << "a refused name keeps the sign-in";
    EXPECT_EQ(data.CheckPlayerName("Ann"), 0);
    EXPECT_FALSE(data.CurrentTeamUser.has_value()) << "an accepted ordinary name clears it";
}

// Two entries share the user name "Rex" but differ in password and role, so the role in
// CurrentTeamUser tells which one matched. A name whose digest does not fit is passed over: "beta"
// fails on the first Rex and signs in the second as Admin, while "alpha" gives Moderator.
TEST_F(CoreTest, StaffSignInChecksTheDigestAndTakesTheFirstMatch) {
    gx_GameData data;
    GameTeamInfo first, second, other;
    first.UserName = second.UserName = "Rex";
    // Argon2id is slow by design; the minimum cost keeps a test that makes several digests short.
    first.Password = PasswordDigest::Make("alpha", PasswordDigest::Cost::Minimum);
    first.m_Role = Role::Moderator;
    second.Password = PasswordDigest::Make("beta", PasswordDigest::Cost::Minimum);
    second.m_Role = Role::Admin;
    other.UserName = "Ann";
    other.Password = PasswordDigest::Make("beta", PasswordDigest::Cost::Minimum);
    other.m_Role = Role::Moderator;
    data.GameTeam = {first, second, other};
    // Two digests of one password differ, so a password cannot be checked by making a new digest
    // and comparing the texts.
    ASSERT_NE(first.Password, PasswordDigest::Make("alpha", PasswordDigest::Cost::Minimum)) << "salted";

    EXPECT_FALSE(data.CheckPasswordUse("Rex", "gamma"));
    EXPECT_FALSE(data.CurrentTeamUser.has_value());
    // Two entries hold the password "beta", yet an unknown user name must not sign in with it.
    EXPECT_FALSE(data.CheckPasswordUse("Nobody", "beta"));
    EXPECT_TRUE(data.CheckPasswordUse("Rex", "beta"));
    ASSERT_TRUE(data.CurrentTeamUser.has_value());
    EXPECT_EQ(data.CurrentTeamUser->m_Role, Role::Admin);
    EXPECT_FALSE(data.CheckPasswordUse("Rex", "wrong"));
    EXPECT_EQ(data.CurrentTeamUser->m_Role, Role::Admin) << "a failure leaves the sign-in unchanged";
    // A new sign-in replaces the current one, here going from Admin down to Moderator.
    EXPECT_TRUE(data.CheckPasswordUse("Rex", "alpha"));
    EXPECT_EQ(data.CurrentTeamUser->m_Role, Role::Moderator);
}

TEST(PasswordDigestTest, MalformedDigestsNeverMatchAndRoomsOpenOnlyWithTheirPassword) {
    const std::string d = PasswordDigest::Make("pw", PasswordDigest::Cost::Minimum);
    EXPECT_TRUE(PasswordDigest::Matches(d, "pw"));
    EXPECT_FALSE(PasswordDigest::Matches(d, "pW"));
    // Cut two characters short, the digest still begins correctly but has to be refused, not
    // compared as far as it goes.
    EXPECT_FALSE(PasswordDigest::Matches(d.substr(0, d.size() - 2), "pw"));
    EXPECT_FALSE(PasswordDigest::Matches("", ""));
    EXPECT_FALSE(PasswordDigest::Matches("pw", "pw")) << "a clear text is not a digest";
    EXPECT_FALSE(PasswordDigest::Matches(std::string(4096, '$'), "pw"));

    EXPECT_EQ(PasswordDigest::ForRoom(""), "");
    EXPECT_TRUE(PasswordDigest::OpensRoom("", ""));
    const std::string room = PasswordDigest::ForRoom("secret", PasswordDigest::Cost::Minimum);
    // The whole string is searched, since the clear password must not survive anywhere in the text
    // kept for the room.
    EXPECT_EQ(room.find("secret"), std::string::npos);
    EXPECT_TRUE(PasswordDigest::OpensRoom(room, "secret"));
    EXPECT_FALSE(PasswordDigest::OpensRoom(room, ""));
    EXPECT_FALSE(PasswordDigest::OpensRoom(room, "Secret"));
}

TEST_F(CoreTest, RolePrefixShowsRoleAndColourAsEightHexDigits) {
    gx_GameData data;
    EXPECT_EQ(data.RolePrefix(), "");
    GameTeamInfo mod;
    mod.m_Role = Role::Moderator;
    mod.m_Color = Color(1, 0, 0, 1);
    data.CurrentTeamUser = mod;
    EXPECT_EQ(data.RolePrefix(), " <color=#FF0000FF>[Moderator]</color>");
    GameTeamInfo admin;
    admin.m_Role = Role::Admin;
    // A channel of 0.5 is 127.5 of 255 and must come out as 80 (128), so the conversion rounds;
    // cutting off would give 7F. The alpha of 0 is still written, as the final 00.
    admin.m_Color = Color(0, 0.5f, 1, 0);
    data.CurrentTeamUser = admin;
    EXPECT_EQ(data.RolePrefix(), " <color=#0080FF00>[Admin]</color>");
}

// UserCoins() already puts the nickname before ".kora.coins", and loading and saving put it there
// once more, which gives "Ann.Ann.kora.coins". Dropping either prefix would leave saved balances
// behind under a key that is no longer read.
TEST_F(CoreTest, CoinsLiveUnderAKeyWithTheNicknameTwice) {
    gx_GameData* data = gx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    PlayerPrefs::SetString(PropertiesKeys::PlayerName, "Ann");
    EXPECT_EQ(PropertiesKeys::UserCoins(), "Ann.kora.coins");

    data->VirtualCoins.LoadCoins("Ann");
    EXPECT_EQ(data->VirtualCoins.UserCoins, data->VirtualCoins.InitialCoins);
    // SetCoins adds its argument to the balance instead of replacing it, so 5 followed by -5 ends
    // at InitialCoins again.
    data->VirtualCoins.SetCoins(5, "Ann");
    EXPECT_EQ(PlayerPrefs::GetInt("Ann.Ann.kora.coins", -1), data->VirtualCoins.InitialCoins + 5);
    EXPECT_EQ(data->VirtualCoins.UserCoins, data->VirtualCoins.InitialCoins + 5);
    data->VirtualCoins.SetCoins(-5, "Ann");
    EXPECT_EQ(PlayerPrefs::GetInt("Ann.Ann.kora.coins", -1), data->VirtualCoins.InitialCoins);

    // Stored directly, one below the limit, so that adding 10 would pass INT32_MAX by 9. UserCoins
    // still holds InitialCoins at this point, so reaching the limit also shows that SetCoins
    // starts from the stored value and not from the field.
    PlayerPrefs::SetInt("Ann.Ann.kora.coins", INT32_MAX - 1);
    data->VirtualCoins.SetCoins(10, "Ann");
    EXPECT_EQ(data->VirtualCoins.UserCoins, INT32_MAX) << "saturates instead of wrapping negative";

    PlayerPrefs::DeleteKey(PropertiesKeys::PlayerName);
    EXPECT_EQ(PropertiesKeys::UserCoins(), ".kora.coins");
}

TEST_F(CoreTest, PreferenceHelpers) {
    EXPECT_EQ(PropertiesKeys::GetUniqueKey("x"), "Kora Games.Kora.x");
    // Nothing is stored yet, so each call returns its own default. Reading must not write that
    // default, or the second call would return true.
    EXPECT_TRUE(PropertiesKeys::GetBoolPrefs("flag", true));
    EXPECT_FALSE(PropertiesKeys::GetBoolPrefs("flag", false));
    PropertiesKeys::SetBoolPrefs("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag"), 1);
    EXPECT_TRUE(PropertiesKeys::GetBoolPrefs("flag", false));
    // The default of true is ignored here because it applies while the key is missing, not when
    // the stored number is unexpected.
    PlayerPrefs::SetInt("flag", 2);
    EXPECT_FALSE(PropertiesKeys::GetBoolPrefs("flag", true)) << "only 1 reads as true";
}

// Starts the asynchronous load from a component and ticks frames.
class Loader : public Component {
  public:
    // The sequence runs up to its first wait inside this call, which is why the test can see
    // isLoading() before any tick.
    void Begin() { StartSequence(gx_GameData::AsyncLoadData()); }
};

TEST_F(CoreTest, AsyncLoadPassesThroughLoadingAndMarksTheDataCached) {
    EXPECT_FALSE(gx_GameData::isDataCached());
    auto* loader = runtime.CreateGameObject("loader")->AddComponent<Loader>();
    loader->Begin();
    EXPECT_TRUE(gx_GameData::isLoading());
    EXPECT_FALSE(gx_GameData::isDataCached());
    // Gives up after five frames, so a load that does not finish fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 5 && gx_GameData::isLoading(); ++i)
        runtime.Tick(1.0f / 60);
    EXPECT_FALSE(gx_GameData::isLoading());
    EXPECT_TRUE(gx_GameData::isDataCached());
    gx_GameData* loaded = gx_GameData::Instance();
    ASSERT_NE(loaded, nullptr);

    // Already loaded: no loading phase, cached at once, same catalogue.
    gx_GameData::Unload();
    // Unload takes back the cached mark but leaves the asset with the runtime, so the pointer
    // taken earlier stays the one that Instance() hands out.
    EXPECT_FALSE(gx_GameData::isDataCached());
    ASSERT_EQ(gx_GameData::Instance(), loaded) << "the runtime's asset is kept";
    loader->Begin();
    EXPECT_FALSE(gx_GameData::isLoading());
    EXPECT_TRUE(gx_GameData::isDataCached());
}

TEST(GameDataIsolation, RuntimeFieldsArePerClient) {
    Runtime a(test::CoreOptions("a")), b(test::CoreOptions("b"));
    gx_GameData* da;
    {
        // This scope closes before the one for b opens, so each Instance() call is answered by the
        // intended client. Runtime a lives on to the end of the test, which lets da be compared
        // afterwards.
        Runtime::Scope s(a);
        da = gx_GameData::Instance();
        ASSERT_NE(da, nullptr);
        da->isChating = true;
    }
    Runtime::Scope s(b);
    gx_GameData* db = gx_GameData::Instance();
    ASSERT_NE(db, nullptr);
    EXPECT_NE(da, db);
    EXPECT_FALSE(db->isChating);
}

}  // namespace
}  // namespace kora
