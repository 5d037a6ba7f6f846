/*
 * Checks how player settings, effect switches and the preferred region travel between controls,
 * stored preferences and the running engine. In the lobby, edits stay in the window until Save,
 * and a reload of MainMenu reads the store back with range checks. During a match, PlayerSettings
 * and EffectSwitches store a change at once, and the setters of the switches also announce it
 * through gx_EventHandler. The match tests need no lobby and use a bare Runtime; the others drive
 * a LobbyCluster with one client.
 */
#include <array>
#include <cmath>
#include <limits>

#include "core/event_handler.h"
#include "core/properties_keys.h"
#include "lobby/post_processing_detector.h"
#include "lobby/prefs_loader.h"
#include "lobby_cluster.h"
#include "platform/media/audio_source.h"
#include "platform/media/post_processing.h"
#include "platform/media/quality_settings.h"

namespace kora::test {
namespace {

// For tests without the fixture; inside LobbySettingsTest the member of the same name hides this
// one. It returns the live component, so a later read through the reference sees changes.
template <class T>
T& Control(LobbyCluster& c, const std::string& path) {
    GameObject* go = c.driver(0).Resolve(path);
    EXPECT_NE(go, nullptr) << path;
    return *go->GetComponent<T>();
}

using P = MainMenuPaths;
using K = PropertiesKeys;

// Both prefixes end in a slash, so a control name can be appended directly.
const std::string kGraphics = P::Of("Settings", "Graphics/");
const std::string kControls = P::Of("Settings", "Controls/");

// Every test starts as "Ann" with the settings window open. If a step in SetUp fails, gtest does
// not run the test body.
class LobbySettingsTest : public ::testing::Test {
  protected:
    LobbySettingsTest() : c(1) {}
    void SetUp() override {
        ASSERT_TRUE(c.EnterLobby(0, "Ann"));
        ASSERT_TRUE(c.TapWhenReady(0, P::Of("MainMenu", "Settings")));
    }
    template <class T>
    T& Control(const std::string& path) {
        GameObject* go = c.driver(0).Resolve(path);
        EXPECT_NE(go, nullptr) << path;
        return *go->GetComponent<T>();
    }
    // The lobby scene opens again, as after a match.
    void ReloadLobby() {
        c.With(0, [&] { c.runtime(0).scenes().LoadSceneNow("MainMenu"); });
        // Two frames let the objects of the new scene start before a test looks at them.
        c.Step(2);
    }
    // Asked from the cluster on each call, since a reload replaces the scene and its lobby with
    // it.
    gx_Lobby& lobby() { return *c.lobby(0); }
    LobbyCluster c;
};

TEST_F(LobbySettingsTest, AFreshDeviceShowsTheCatalogueDefaults) {
    EXPECT_EQ(Control<Dropdown>(kGraphics + "Quality").value, 3);
    EXPECT_EQ(Control<Dropdown>(kGraphics + "Aniso").value, 2);
    EXPECT_FLOAT_EQ(Control<Slider>(kControls + "Volume").value, 1.0f);
    EXPECT_FLOAT_EQ(Control<Slider>(kControls + "Music").value, 0.3f);
    // The music slider ends at 0.3, so the default is also the loudest setting.
    EXPECT_FLOAT_EQ(Control<Slider>(kControls + "Music").maxValue, 0.3f);
    EXPECT_FLOAT_EQ(Control<Slider>(kControls + "Sensitivity").value, 5.0f);
    EXPECT_FLOAT_EQ(Control<Slider>(kControls + "AimSensitivity").value, 2.0f);
    EXPECT_FLOAT_EQ(Control<Slider>(kGraphics + "WeaponFov").value, 60.0f);
    for (const char* t : {"FrameRate"})
        EXPECT_FALSE(Control<Toggle>(kGraphics + t).isOn) << t;
    for (const char* t : {"InvertX", "InvertY", "MuteVoice", "PushToTalk"})
        EXPECT_FALSE(Control<Toggle>(kControls + t).isOn) << t;
    c.With(0, [&] {
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
        EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::ForceEnable);
        EXPECT_FALSE(PlayerPrefs::HasKey(K::Quality));  // nothing is written before Save
    });
}

TEST_F(LobbySettingsTest, EditsAreStoredOnlyBySaveAndTheMasterVolumeIsHeardFromTheNextLoad) {
    ASSERT_TRUE(c.driver(0).SlideTo(kGraphics + "WeaponFov", 59.9f));
    // A drag lands only near its target. Above 59.5, rounding would store 60, so the 59 expected
    // after Save proves that the fraction is cut off.
    ASSERT_GT(Control<Slider>(kGraphics + "WeaponFov").value, 59.5f);
    // The graphics page is showing until now; the controls page has to be opened before its slider
    // can be dragged.
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("Settings", "ControlsTab")));
    ASSERT_TRUE(c.driver(0).SlideTo(kControls + "Volume", 0.4f));
    ASSERT_TRUE(c.driver(0).Tap(kControls + "InvertY"));
    c.With(0, [&] {
        EXPECT_FALSE(PlayerPrefs::HasKey(K::WeaponFov));
        EXPECT_FALSE(PlayerPrefs::HasKey(K::Volume));
    });
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("Settings", "Save")));
    c.With(0, [&] {
        EXPECT_EQ(PlayerPrefs::GetInt(K::WeaponFov), 59);
        // The tolerance allows for where the drag ended on the slider.
        EXPECT_NEAR(PlayerPrefs::GetFloat(K::Volume), 0.4f, 0.01f);
        EXPECT_EQ(PlayerPrefs::GetInt(K::InvertMouseVertical), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(K::InvertMouseHorizontal), 0);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);  // not yet
    });
    ReloadLobby();
    c.With(0, [&] { EXPECT_NEAR(AudioListener::volume(), 0.4f, 0.01f); });
    EXPECT_EQ(lobby().m_WeaponFov, 59);
    EXPECT_TRUE(lobby().imv);
}

TEST_F(LobbySettingsTest, ResetDiscardsUnsavedEditsAndListsEachQualityLevelOnce) {
    ASSERT_TRUE(c.driver(0).SlideTo(kGraphics + "WeaponFov", 80));
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("Settings", "Reset")));
    // The second reset matters: if the quality options were appended without clearing the list,
    // its size would no longer equal the number of levels.
    ASSERT_TRUE(c.TapWhenReady(0, P::Of("Settings", "Reset")));
    EXPECT_FLOAT_EQ(Control<Slider>(kGraphics + "WeaponFov").value, 60.0f);
    EXPECT_EQ(lobby().m_WeaponFov, 60);
    const auto names = c.With(0, [] { return QualitySettings::names(); });
    const Dropdown& quality = Control<Dropdown>(kGraphics + "Quality");
    ASSERT_EQ(quality.options.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        std::string upper = names[i];
        // The dropdown shows level names in capitals. The cast to unsigned char is needed because
        // toupper is undefined for negative values.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(quality.options[i].text, upper);
    }
}

TEST_F(LobbySettingsTest, StoredValuesAreCheckedBeforeUse) {
    const float inf = std::numeric_limits<float>::infinity();
    c.With(0, [&] {
        // Two rules apply below: a value with no meaning, such as an unknown level or infinity,
        // gives the default, while a finite number out of range moves to the nearest end. So 1000
        // becomes 90, not the default of 60.
        PlayerPrefs::SetInt(K::Quality, 99);               // no such level: the default
        PlayerPrefs::SetFloat(K::Volume, 7.0f);            // above full volume: clamped
        PlayerPrefs::SetFloat(K::BackgroundVolume, 5.0f);  // above the ceiling: clamped
        PlayerPrefs::SetFloat(K::Sensitivity, inf);        // not finite: the default
        PlayerPrefs::SetFloat(K::SensitivityAim, -3.0f);   // below the slider: clamped to it
        PlayerPrefs::SetInt(K::WeaponFov, 1000);           // beyond the slider: clamped to it
    });
    ReloadLobby();
    EXPECT_EQ(lobby().m_currentQuality, 3);
    EXPECT_FLOAT_EQ(lobby().m_volume, 1.0f);
    EXPECT_FLOAT_EQ(lobby().BackgroundVolume, 0.3f);
    EXPECT_FLOAT_EQ(lobby().m_sensitive, 5.0f);
    EXPECT_FLOAT_EQ(lobby().AimSensitivity, Control<Slider>(kControls + "AimSensitivity").minValue);
    EXPECT_EQ(lobby().m_WeaponFov, 90);
    c.With(0, [&] {
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
        // The match start reads the same store with the same checks.
        PlayerPrefs::SetInt(K::Aniso, 7);
        PlayerSettings::ApplyMatchStart();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
        EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::ForceEnable);
    });
}

TEST(MatchSettingsTest, InMatchChangesApplyAndStoreAtOnce) {
    // The options come from a lambda called on the spot, which allows the console log to be turned
    // off within the declaration.
    Runtime rt([] {
        RuntimeOptions o;
        o.consoleLog = false;
        return o;
    }());
    // Preferences, audio and quality belong to the current runtime, so the scope has to last for
    // the whole test.
    Runtime::Scope scope(rt);
    // Cut off, not rounded, as in the lobby: 59.9 becomes 59.
    EXPECT_EQ(PlayerSettings::StoreFov(59.9f), 59);
    EXPECT_EQ(PlayerPrefs::GetInt(K::WeaponFov), 59);
    PlayerSettings::ApplyVolume(0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Volume), 0.25f);
    PlayerSettings::ApplyQuality(1);
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality), 1);
    PlayerSettings::ApplyAniso(0);
    EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::Disable);
    PlayerSettings::StoreBool(K::InvertMouseVertical, true);
    // The next match reads what this one stored.
    const PlayerSettings next = PlayerSettings::Load(DefaultSettingsData{}, 0.3f);
    EXPECT_TRUE(next.imv);
    EXPECT_EQ(next.weaponFov, 59);

    std::vector<std::array<bool, 5>> heard;
    gx_EventHandler::OnEffectChange().Add(
        [&](const bool& a, const bool& b, const bool& c, const bool& d, const bool& e) {
            // The order is chromatic aberration, antialiasing, bloom, ambient occlusion, motion
            // blur.
            heard.push_back({a, b, c, d, e});
        });
    EffectSwitches fx;
    // Writing the field directly announces nothing. The setter on the next line does, and it sends
    // all five switches, so the single event also carries bloom as off.
    fx.Bloom = false;
    fx.SetMotionBlur(false);
    EXPECT_FALSE(PropertiesKeys::GetBoolPrefs(K::MotionBlur, true));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (std::array<bool, 5>{true, true, false, true, false}));
}

TEST(MatchSettingsTest, EffectSwitchesAreStoredUnderTheKeysTheCamerasRead) {
    Runtime rt([] {
        RuntimeOptions o;
        o.consoleLog = false;
        return o;
    }());
    Runtime::Scope scope(rt);
    // The argument is only the fallback for motion blur; the other four switches are on when
    // nothing is stored.
    EffectSwitches first = EffectSwitches::Load(false);
    EXPECT_TRUE(first.ChrAberration && first.Antialiasing && first.Bloom && first.ssao) << "absent is on";
    EXPECT_FALSE(first.useMotionBlur) << "motion blur falls back to the catalogue's default";

    struct Case {
        void (EffectSwitches::*set)(bool);
        std::string key;
    };
    const Case cases[] = {
        {&EffectSwitches::SetChrAberration, K::GetUniqueKey("chroAb")},
        {&EffectSwitches::SetAntialiasing, K::GetUniqueKey("antiAli")},
        {&EffectSwitches::SetBloom, K::GetUniqueKey("bloom")},
        {&EffectSwitches::SetAmbientOcclusion, K::GetUniqueKey("ambOclu")},
        {&EffectSwitches::SetMotionBlur, std::string(K::MotionBlur)},
    };
    int announced = 0;
    gx_EventHandler::OnEffectChange().Add(
        [&](const bool&, const bool&, const bool&, const bool&, const bool&) { ++announced; });
    EffectSwitches fx;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        (fx.*k.set)(false);
        // The fallback of -1 makes a setter that wrote to a different key fail here.
        EXPECT_EQ(PlayerPrefs::GetInt(k.key, -1), 0);
    }
    EXPECT_EQ(announced, 5);
    // Loaded with true this time, so the stored false for motion blur has to win over the
    // fallback.
    const EffectSwitches next = EffectSwitches::Load(true);
    EXPECT_FALSE(next.ChrAberration || next.Antialiasing || next.Bloom || next.ssao || next.useMotionBlur)
        << "the next match reads every switch back";
}

TEST(LobbyRegionTest, DropdownIndicesSkipNoneAndARegionChangeReconnectsAndStoresTheToken) {
    struct Case {
        int index;
        const char* token;
    };
    // Each pair is checked in both directions: index 3 gives "jp", and "jp" gives 3 again.
    for (Case c : {Case{0, "eu"}, Case{3, "jp"}, Case{4, "au"}, Case{5, "usw"}, Case{11, "rue"}}) {
        EXPECT_EQ(RegionCodes::Token(RegionCodes::FromDropdown(c.index)), c.token);
        EXPECT_EQ(RegionCodes::ToDropdown(*RegionCodes::FromToken(c.token)), c.index);
    }

    LobbyCluster c(1);
    c.With(0, [&] {
        net::NetworkSettings s = c.client(0).settings();
        for (const char* t : {"eu", "usw", "au"})
            s.regions[t] = "";  // every region on the embedded service
        c.client(0).SetSettings(s);
    });
    ASSERT_TRUE(c.EnterLobby(0, "Ann"));
    const std::string region = P::Of("MainMenu", "Region");
    EXPECT_EQ(Control<Dropdown>(c, region).value, 5);  // the default region, usw
    // Index 4 is "au", as in the table above.
    ASSERT_TRUE(c.driver(0).Pick(region, 4));
    EXPECT_TRUE(c.StepUntil([&] { return c.LogCount(0, "Changing server!") == 1; }));
    ASSERT_TRUE(c.StepUntil([&] { return c.driver(0).CanUse(P::Of("MainMenu", "Host")); }));
    c.With(0, [&] { EXPECT_EQ(PlayerPrefs::GetString(K::PreferredRegion), "au"); });
    EXPECT_TRUE(c.client(0).InLobby());
}

TEST(LobbyRegionTest, AFailedConnectionShowsItsCause) {
    LobbyCluster c(1);
    c.With(0, [&] {
        net::NetworkSettings s = c.client(0).settings();
        s.regions["usw"] = "";
        c.client(0).SetSettings(s);
        // Stored before the name is entered, because entering it starts the connection that reads
        // the preferred region.
        PlayerPrefs::SetString(K::PreferredRegion, "jp");  // a region without a server in the table
    });
    ASSERT_TRUE(c.TypeWhenReady(0, P::Of("PlayerName", "NameField"), "Ann"));
    ASSERT_TRUE(c.StepUntil([&] { return c.Active(0, P::Panel("DisconnectCause")); }));
    EXPECT_NE(c.Text(0, P::Panel("DisconnectCause/Text")).find("CAUSE: InvalidRegion"), std::string::npos);
    EXPECT_EQ(c.LogCount(0, "Failed to connect to server, cause: InvalidRegion"), 1u);
    // The fade must be gone as well, or it would lie over the message.
    EXPECT_FALSE(c.Active(0, P::Panel("Fade")));
}

TEST(LobbyPrefsTest, PrefsLoaderShowsAndStoresItsKeyAndTheDetectorGuardsPostProcessing) {
    LobbyCluster c(1);
    c.With(0, [&] {
        const std::string key = K::GetUniqueKey("HitMarker");
        EXPECT_EQ(key, "Kora Games.Kora.HitMarker");
        PlayerPrefs::SetInt(key, 0);
        GameObject* go = c.runtime(0).CreateGameObject("Switch");
        // Kept inactive while it is put together, so that PrefsKey is set before the loader wakes
        // and reads the stored value.
        go->SetActive(false);
        auto* toggle = go->AddComponent<Toggle>();
        auto* loader = go->AddComponent<gx_PrefsLoader>();
        loader->PrefsKey = "HitMarker";
        go->SetActive(true);
        EXPECT_FALSE(toggle->isOn);
        loader->Set(true);
        EXPECT_EQ(PlayerPrefs::GetInt(key), 1);

        for (int level : {1, 3}) {
            // Set before the camera is activated, since the detector decides by the current level:
            // at 1 it removes the effects, at 3 it keeps them.
            QualitySettings::SetQualityLevel(level);
            GameObject* cam = c.runtime(0).CreateGameObject("Camera");
            cam->SetActive(false);
            cam->AddComponent<PostProcessing>();
            cam->AddComponent<PostProcessingDetector>();
            cam->SetActive(true);
            // Announced for both levels, so the event also has to be harmless once the component
            // is gone. The alternating values show which position feeds which effect: the first is
            // chromatic aberration, the fourth ambient occlusion, the fifth motion blur.
            gx_EventHandler::SetEffectChange(false, true, false, true, false);
            PostProcessing* effects = cam->GetComponent<PostProcessing>();
            if (level == 1) {
                EXPECT_EQ(effects, nullptr);
            } else {
                ASSERT_NE(effects, nullptr);
                EXPECT_FALSE(effects->chromaticAberration);
                EXPECT_TRUE(effects->ambientOcclusion);
                EXPECT_FALSE(effects->motionBlur);
            }
        }
    });
}

}  // namespace
}  // namespace kora::test
