/*
 * Loads the catalogue once per runtime, keeps it in GameDataState and answers lookups on it.
 * Instance loads it at once when it is absent, while AsyncLoadData spreads the load over frames;
 * both pass the asset through Checked and store it in the same slot, so whichever finishes first
 * wins. The staff sign-in runs in steps: CheckPlayerName tells whether a name needs a password,
 * CheckPasswordUse sets CurrentTeamUser on a match, and RolePrefix then builds its text from that
 * entry.
 */
#include "core/game_data.h"

#include "core/password_digest.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"

namespace kora {
namespace {

constexpr std::string_view kResource = "GameData";

// Per-runtime load state of the catalogue.
struct GameDataState {
    // Null before the first load, after Unload and when Checked refused the asset.
    std::shared_ptr<gx_GameData> data;
    bool loading = false;
    bool dataCached = false;
};

GameDataState& State() {
    return Runtime::Get().Service<GameDataState>();
}

// A catalogue without weapons would make every weapon lookup fail; refuse it at load.
std::shared_ptr<gx_GameData> Checked(std::shared_ptr<gx_GameData> data) {
    // A null asset passes through unchanged, so callers have a single failure value to test for.
    if (data && data->AllWeapons.empty()) {
        Debug::LogError(
            "content/GameData.json: AllWeapons is empty; the catalogue needs at least one weapon");
        return nullptr;
    }
    return data;
}

}  // namespace

// CurrentTeamUser and isChating are left out on purpose: they are runtime state, not content. A
// new content field needs a line here as well as its member.
KORA_STRUCT(gx_GameData) {
    d.Field("UseLobbyChat", &gx_GameData::UseLobbyChat);
    d.Field("UseVoiceChat", &gx_GameData::UseVoiceChat);
    d.Field("BulletTracer", &gx_GameData::BulletTracer);
    d.Field("DropGunOnDeath", &gx_GameData::DropGunOnDeath);
    d.Field("SelfGrenadeDamage", &gx_GameData::SelfGrenadeDamage);
    d.Field("CanFireWhileRunning", &gx_GameData::CanFireWhileRunning);
    d.Field("HealthRegeneration", &gx_GameData::HealthRegeneration);
    d.Field("ShowTeamMateHealthBar", &gx_GameData::ShowTeamMateHealthBar);
    d.Field("CanChangeTeam", &gx_GameData::CanChangeTeam);
    d.Field("KillCamFollowEnemys", &gx_GameData::KillCamFollowEnemys);
    d.Field("ShowBlood", &gx_GameData::ShowBlood);
    d.Field("DetectAFK", &gx_GameData::DetectAFK);
    d.Field("MasterCanKickPlayers", &gx_GameData::MasterCanKickPlayers);
    d.Field("ArriveKitsCauseDamage", &gx_GameData::ArriveKitsCauseDamage);
    d.Field("CalculateNetworkFootSteps", &gx_GameData::CalculateNetworkFootSteps);
    d.Field("Lock60FPS", &gx_GameData::Lock60FPS);
    d.Field("ShowNetworkStats", &gx_GameData::ShowNetworkStats);
    d.Field("RememberPlayerName", &gx_GameData::RememberPlayerName);
    d.Field("ShowWeaponLoadout", &gx_GameData::ShowWeaponLoadout);
    d.Field("AutoWeaponFire", &gx_GameData::AutoWeaponFire);
    d.Field("AmmoType", &gx_GameData::AmmoType);
    d.Field("ScoreReward", &gx_GameData::ScoreReward);
    d.Field("VirtualCoins", &gx_GameData::VirtualCoins);
    d.Field("GameVersion", &gx_GameData::GameVersion);
    d.Field("AFKTimeLimit", &gx_GameData::AFKTimeLimit);
    d.Field("PlayerRespawnTime", &gx_GameData::PlayerRespawnTime);
    d.Field("MaxChangeTeamTimes", &gx_GameData::MaxChangeTeamTimes);
    d.Field("MainMenuScene", &gx_GameData::MainMenuScene);
    d.Field("OnDisconnectScene", &gx_GameData::OnDisconnectScene);
    d.Field("AllScenes", &gx_GameData::AllScenes);
    d.Field("AllWeapons", &gx_GameData::AllWeapons);
    d.Field("DefaultSettings", &gx_GameData::DefaultSettings);
    d.Field("m_GameModesAvailables", &gx_GameData::m_GameModesAvailables);
    d.Field("Team1Name", &gx_GameData::Team1Name);
    d.Field("Team1Color", &gx_GameData::Team1Color);
    d.Field("Team2Name", &gx_GameData::Team2Name);
    d.Field("Team2Color", &gx_GameData::Team2Color);
    d.Field("Player1", &gx_GameData::Player1);
    d.Field("Player2", &gx_GameData::Player2);
    d.Field("BotTeam1", &gx_GameData::BotTeam1);
    d.Field("BotTeam2", &gx_GameData::BotTeam2);
    d.Field("GameTeam", &gx_GameData::GameTeam);
}

gx_GameData* gx_GameData::Instance() {
    GameDataState& s = State();
    // A failed load leaves the slot null, so the next call tries again. The returned pointer is
    // borrowed from the slot; fetch it anew after Unload instead of keeping it.
    if (!s.data) s.data = Checked(Resources::Load<gx_GameData>(kResource));
    return s.data.get();
}

Sequence gx_GameData::AsyncLoadData() {
    // Taken once and held across the waits, so the steps after a resume work on the runtime that
    // began the load, even if another is current by then.
    Runtime& runtime = Runtime::Get();
    if (!runtime.Service<GameDataState>().data) {
        runtime.Service<GameDataState>().loading = true;
        auto request = Resources::LoadAsync<gx_GameData>(kResource);
        while (!request->isDone())
            co_await NextFrame();
        GameDataState& s = runtime.Service<GameDataState>();
        // Instance may have filled the slot during the waits; its catalogue is kept, because
        // callers may already hold pointers into it.
        if (!s.data) s.data = Checked(request->asset);
        s.loading = false;
    }
    runtime.Service<GameDataState>().dataCached = true;
}

bool gx_GameData::isLoading() {
    return State().loading;
}
bool gx_GameData::isDataCached() {
    return State().dataCached;
}

void gx_GameData::Unload() {
    GameDataState& s = State();
    s.data.reset();
    s.dataCached = false;
}

const gx_GunInfo& gx_GameData::GetWeapon(int ID) const {
    if (AllWeapons.empty()) {
        // Only a hand-built catalogue gets here (loading refuses an empty list); never index out of range.
        static const gx_GunInfo kNone;
        Debug::LogError("gx_GameData: GetWeapon on a catalogue without weapons");
        return kNone;
    }
    // With 5 weapons, ID 4 gives the last entry, while 5 and -1 both give entry 0. The -1 of a
    // failed GetWeaponID therefore turns into the first weapon, so test for it before calling
    // here.
    if (ID < 0 || static_cast<size_t>(ID) >= AllWeapons.size()) return AllWeapons.front();
    return AllWeapons[static_cast<size_t>(ID)];
}

int gx_GameData::GetWeaponID(std::string_view gunName) const {
    for (size_t i = 0; i < AllWeapons.size(); ++i) {
        if (AllWeapons[i].Name == gunName) return static_cast<int>(i);
    }
    return -1;
}

int gx_GameData::CheckPlayerName(std::string_view pName) {
    // Staff names are compared first, so a reserved name that contains '[' still gives 1 and not
    // 2. The comparison is exact, including case.
    for (const GameTeamInfo& member : GameTeam) {
        if (member.UserName == pName) return 1;
    }
    if (pName.find('[') != std::string_view::npos) return 2;
    if (pName.find('{') != std::string_view::npos) return 2;
    // Only an accepted ordinary name clears the staff entry; results 1 and 2 leave it as it was.
    CurrentTeamUser.reset();
    return 0;
}

bool gx_GameData::CheckPasswordUse(std::string_view PName, std::string_view Pass) {
    for (const GameTeamInfo& member : GameTeam) {
        if (member.UserName != PName) continue;
        // A mismatch doesn't end the search: several entries may share a name, and each one's
        // digest is tried in turn.
        if (PasswordDigest::Matches(member.Password, Pass)) {
            CurrentTeamUser = member;
            return true;
        }
    }
    return false;
}

std::string gx_GameData::RolePrefix() const {
    if (!CurrentTeamUser) return {};
    // The arguments are role first, colour second, though the text uses {1} before {0}. A role
    // named "Admin" with colour FF0000FF gives " <color=#FF0000FF>[Admin]</color>"; the leading
    // space lets it follow a name directly.
    return Format(" <color=#{1}>[{0}]</color>", NameOf(CurrentTeamUser->m_Role),
                  CurrentTeamUser->m_Color.ToHexRGBA());
}

}  // namespace kora
