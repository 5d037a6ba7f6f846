/*
 * Runs a match's bots: the master seats, spawns and respawns them, and each client keeps a table
 * of statistics keyed by bot name. Single changes travel through Relay to SyncBotStat, and the
 * whole table goes as a snapshot after the first spawn and to each newcomer. Seats tie bots to
 * team places, so a player who joins a team can push a bot out. A death moves a bot from AllBots
 * to SpawningBots, and a timer brings it back under its name. A new master rebuilds seats, lists
 * and timers from its table and the scene.
 */
#include "bots/ai_mananger.h"

#include <algorithm>
#include <charconv>

#include "bots/ai_shooter_agent.h"
#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/rpc_sender.h"
#include "match/game_manager.h"
#include "match/match_instance.h"
#include "match/room_settings.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/string_format.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"

namespace kora {

KORA_COMPONENT(gx_AIMananger) {
    d.Field("NumberOfBots", &gx_AIMananger::NumberOfBots);
}
KORA_RPC(gx_AIMananger, SyncBotStat);
KORA_RPC(gx_AIMananger, SyncAllBotsStats);

namespace {

// These values travel in SyncBotStat, so all clients in a room must agree on them. ApplyStat drops
// anything above kNewView, so a command added after it must move that bound too.
constexpr uint8_t kKill = 0;
constexpr uint8_t kDeath = 1;
constexpr uint8_t kRemove = 2;
constexpr uint8_t kNewView = 3;

// Held as a runtime service and not in the component, so subscribing needs no manager instance.
struct ManagerEvents {
    gx_AIMananger::EEvent statsReceived;
    gx_AIMananger::StatEvent statUpdate;
    gx_AIMananger::NameEvent removed;
};

ManagerEvents& Events() {
    return Runtime::Get().Service<ManagerEvents>();
}

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// The relay of a kill carries no points. Each client adds its own value from here, so scores agree
// only while the clients' game data do.
int ScorePerKill() {
    gx_GameData* data = gx_GameData::Instance();
    return data != nullptr ? data->ScoreReward.ScorePerKill : 50;
}

bool IsDead(Transform& t) {
    return t.root().gameObject().name().find("die") != std::string::npos;
}

}  // namespace

gx_AIMananger* gx_AIMananger::Instance() {
    return FindMatchInstance<gx_AIMananger>();
}
gx_AIMananger::EEvent& gx_AIMananger::OnMaterStatsReceived() {
    return Events().statsReceived;
}
gx_AIMananger::StatEvent& gx_AIMananger::OnBotStatUpdate() {
    return Events().statUpdate;
}
gx_AIMananger::NameEvent& gx_AIMananger::OnBotRemoved() {
    return Events().removed;
}

// --- lifecycle ------------------------------------------------------------------------------------------

void gx_AIMananger::Awake() {
    BotRoster::Register(*this);
    BotStatistics::Register(*this);
    GameManager = gx_GameManager::Instance();
    if (gx_GameManager* gm = GameManager.get()) RoomSettings = gm->GetComponent<gx_RoomSettings>();
    // A copy of its own, because each new bot's draw erases the name it took.
    BotsNames.assign(gx_GameTexts::RandomNames.begin(), gx_GameTexts::RandomNames.end());
    // Outside a room there is no property to read and no player limit, so `botsActive_` and
    // `NumberOfBots` keep the values they had.
    if (!isConnected() || !Client().InRoom()) return;
    const net::ValueTable& room = Client().RoomProperties();
    const auto withBots = room.find(std::string(PropertiesKeys::WithBotsKey));
    if (withBots == room.end() || !withBots->second.Is<bool>()) {
        Debug::LogError("The room has no \"withbots\" property; the match runs without bots");
    } else {
        botsActive_ = *withBots->second.As<bool>();
    }
    // One name per bot: the pool bounds the count.
    NumberOfBots =
        std::min<int>(Client().RoomMaxPlayers(), static_cast<int>(gx_GameTexts::RandomNames.size()));
}

void gx_AIMananger::OnEnable() {
    gx_NetworkCallbacks::PlayerPropertiesUpdate().Add(this,
                                                      [this](net::Player p, const net::ValueTable& changed) {
                                                          OnNetworkPlayerPropertiesChanged(p, changed);
                                                      });
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this, [this](net::Player p) { OnPlayerEnter(p); });
    Client().AddCallbackTarget(this);
    subscribed_ = true;
}

void gx_AIMananger::Start() {
    // Remembered so that OnMasterClientSwitched can tell a client that built the bots itself from
    // one that inherits them.
    masterAtStart_ = Client().InRoom() && Client().IsMasterClient();
    if (!masterAtStart_) return;
    // Seats come before the bots, since SpawnAs claims one for each new bot. They are made even
    // when bots are off, because hasSpaceInTeam reads them for players too.
    MakeSeats();
    if (!botsActive_) return;
    // Integer division keeps the teams even: 7 gives 3 a side, so 6 bots spawn.
    const int half = NumberOfBots / 2;
    if (isOneTeamMode()) {
        for (int i = 0; i < NumberOfBots; ++i)
            SpawnBot(nullptr, Team::None);
    } else if (NumberOfBots >= 2) {
        for (int i = 0; i < half; ++i)
            SpawnBot(nullptr, Team::Delta);
        for (int i = 0; i < half; ++i)
            SpawnBot(nullptr, Team::Recon);
    }
    // Players already in the room learn the new bots' names and teams now; later ones when they enter.
    if (net::NetView* view = networkView(); view != nullptr && Client().InRoom() && !BotsStatistics.empty())
        view->RPC("SyncAllBotsStats", net::RpcTarget::Others, WriteSnapshot(BotsStatistics));
}

void gx_AIMananger::OnDisable() {
    if (!subscribed_) return;
    // Both handlers were added with `this` as owner, so one call drops them. They capture `this`
    // and must not outlive the component.
    gx_NetworkCallbacks::RemoveOwner(this);
    Client().RemoveCallbackTarget(this);
    subscribed_ = false;
}

void gx_AIMananger::MakeSeats() {
    // Cleared before the early return, so a takeover starts from blank seats and a one-team match
    // has none.
    Team1PlayersSlots.clear();
    Team2PlayersSlots.clear();
    if (isOneTeamMode() || NumberOfBots < 2) return;
    const int half = NumberOfBots / 2;
    Team1PlayersSlots.resize(static_cast<size_t>(half));
    Team2PlayersSlots.resize(static_cast<size_t>(half));
}

// --- spawning -------------------------------------------------------------------------------------------

void gx_AIMananger::SpawnBot(gx_AIShooterAgent* agent, Team team) {
    // A given agent supplies both name and team, and the `team` argument is then ignored. Without
    // an agent, a new bot is made for `team`.
    if (agent != nullptr) {
        SpawnAs(&agent->AIName(), agent->AITeam);
    } else {
        SpawnAs(nullptr, team);
    }
}

void gx_AIMananger::SpawnAs(const std::string* respawnName, Team team) {
    gx_GameManager* gm = GameManager.get();
    gx_GameData* data = gx_GameData::Instance();
    if (gm == nullptr || data == nullptr) return;
    // A respawn keeps the bot's name and team; a new bot draws a name.
    const std::string name = respawnName != nullptr ? *respawnName : std::string();
    Transform* point = gm->GetAnSpawnPoint();
    if (!isOneTeamMode()) {
        // A respawning bot needs its seat before an object is made. If players took the seats
        // while it was dead, its record goes and no body is created.
        if (respawnName != nullptr) {
            if (team == Team::None) Debug::LogError("This bot has not team");
            if (!CheckPlayerSlot(name, team)) {
                RemoveRecord(name);
                return;
            }
        }
        // The team's own point replaces the general one, which stays as the fallback when the team
        // has none.
        if (Transform* teamPoint = gm->GetAnTeamSpawnPoint(team, true)) point = teamPoint;
    }
    // Everything but Recon uses the first template, including Team::None in a one-team match.
    const std::string& templ = team == Team::Recon ? data->BotTeam2.name : data->BotTeam1.name;
    const Vector3 position = point != nullptr ? point->position() : Vector3();
    const Quaternion rotation = point != nullptr ? point->rotation() : Quaternion::identity;
    GameObject* go = Client().InRoom() ? Client().InstantiateRoomObject(templ, position, rotation)
                                       : kora::Instantiate(templ, position, rotation);
    if (go == nullptr) return;
    auto* created = go->GetComponent<gx_AIShooterAgent>();
    if (created == nullptr) {
        Debug::LogError("Bot template " + templ + " has no gx_AIShooterAgent");
        return;
    }
    const net::NetView* view = go->GetComponent<net::NetView>();
    const int viewID = view != nullptr ? view->ViewID() : 0;
    created->AITeam = team;
    if (respawnName != nullptr) {
        created->SetAIName(name);
        // The agent shares the table's record, so kills, deaths and score carry over and only the
        // view id changes.
        if (Record r = FindRecord(name)) {
            r->ViewID = viewID;
            created->BotStat = r;
        }
        // Other clients must learn the new id, or their lookup by view would miss the new body.
        Relay(name, viewID, kNewView);
        Debug::Log("Bot " + name + " respawned");
    } else {
        std::string drawn;
        if (!BotsNames.empty()) {
            // The name leaves the pool once drawn, so two new bots never get the same entry.
            const int index = Random::Range(0, static_cast<int>(BotsNames.size()));
            drawn = BotsNames[static_cast<size_t>(index)];
            BotsNames.erase(BotsNames.begin() + index);
        }
        created->SetAIName(drawn);
        auto record = std::make_shared<BotsStats>();
        record->Name = drawn;
        record->Team = team;
        record->ViewID = viewID;
        BotsStatistics.push_back(record);
        created->BotStat = record;
        // Start spawns half the bots per team into the same number of seats, so the result is not
        // checked here.
        CheckPlayerSlot(*created, team);
    }
    // Called last on the agent, with its name and team set and its record attached if one was
    // found.
    created->Init();
    gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&created->transform()), true, false);
    // The two lists are filled together but purged separately, and null aim targets drop out at
    // the next death. Don't match them by index.
    AllBots.emplace_back(created);
    AllBotsTransforms.emplace_back(created->AimTarget.get());
}

// Null stands for a team without seats, and the callers skip the seat logic then.
std::vector<PlayersSlots>* gx_AIMananger::SeatsOf(Team team) {
    if (team == Team::Delta) return &Team1PlayersSlots;
    if (team == Team::Recon) return &Team2PlayersSlots;
    return nullptr;
}

bool gx_AIMananger::CheckPlayerSlot(const gx_AIShooterAgent& agent, Team team) {
    return CheckPlayerSlot(agent.AIName(), team);
}

bool gx_AIMananger::CheckPlayerSlot(const std::string& botName, Team team) {
    // Claiming is repeatable: a bot that already sits keeps its seat, otherwise it takes the first
    // one free for bots. With seats [A, player, free], C gets the third, and asking again for C
    // changes nothing. Where no seats apply the answer is true, so one-team bots are never
    // refused.
    std::vector<PlayersSlots>* seats = isOneTeamMode() ? nullptr : SeatsOf(team);
    if (seats == nullptr) return true;
    for (const PlayersSlots& s : *seats)
        if (s.Bot == botName) return true;
    for (PlayersSlots& s : *seats) {
        if (!s.FreeForBot()) continue;
        s.Bot = botName;
        return true;
    }
    return false;
}

bool gx_AIMananger::hasSpaceInTeamForBot(Team team) const {
    const auto& seats = team == Team::Recon ? Team2PlayersSlots : Team1PlayersSlots;
    return std::any_of(seats.begin(), seats.end(), [](const PlayersSlots& s) { return s.FreeForBot(); });
}

bool gx_AIMananger::hasSpaceInTeam(Team team) const {
    const auto& seats = team == Team::Recon ? Team2PlayersSlots : Team1PlayersSlots;
    // Only the player's name counts: a seat held by a bot is still space for a player, who will
    // displace it.
    return std::any_of(seats.begin(), seats.end(), [](const PlayersSlots& s) { return s.Player.empty(); });
}

void gx_AIMananger::OnBotDeath(gx_AIShooterAgent& agent, gx_AIShooterAgent*) {
    // The dead bot leaves both lists before the survivors check their targets, so GetOtherBots
    // can't offer it to them again.
    std::erase_if(AllBots, [&agent](const Ref<gx_AIShooterAgent>& r) { return r.get() == &agent || !r; });
    Transform* aim = agent.AimTarget.get();
    std::erase_if(AllBotsTransforms, [aim](const Ref<Transform>& r) { return r.get() == aim || !r; });
    for (const auto& r : AllBots)
        if (gx_AIShooterAgent* bot = r.get()) bot->CheckTargets();
    // The body stays until its turn, since the respawn reads name and team from it. With a delay
    // of 5, deaths at 10 s and 12 s are served at 15 s and 17 s.
    SpawningBots.emplace_back(&agent);
    const float delay =
        gx_GameData::Instance() != nullptr ? gx_GameData::Instance()->PlayerRespawnTime : 5.0f;
    // Each death its own timer: the queue is served in death order.
    Invoke("SpawnPendingBot", delay, [this] { SpawnPendingBot(); });
}

void gx_AIMananger::SpawnPendingBot() {
    // A timer may find nothing left, for instance after a takeover has emptied the queue.
    if (SpawningBots.empty()) return;
    Ref<gx_AIShooterAgent> head = SpawningBots.front();
    SpawningBots.erase(SpawningBots.begin());
    gx_AIShooterAgent* agent = head.get();
    if (agent == nullptr) return;  // its object went meanwhile: nothing to respawn
    // Spawn first, destroy after: the new bot takes its name and team from the old body.
    SpawnBot(agent, Team::None);
    GameObject& dead = agent->gameObject();
    // In a room the body was made through the network client, so it is removed through it as well.
    if (Client().InRoom()) {
        Client().Destroy(&dead);
    } else {
        kora::Destroy(&dead);
    }
}

std::vector<Ref<Transform>> gx_AIMananger::GetOtherBots(Transform* bot, Team team) const {
    std::vector<Ref<Transform>> list;
    // The list holds aim targets, while the caller may pass another transform of the same bot.
    // Comparing roots excludes the asker either way.
    const Transform* askingRoot = bot != nullptr ? &bot->root() : nullptr;
    for (const Ref<Transform>& r : AllBotsTransforms) {
        Transform* t = r.get();
        if (t == nullptr || IsDead(*t) || &t->root() == askingRoot) continue;
        // Team::None asks for all living bots. A real team gets enemies only: for Delta a Recon
        // bot passes, while Delta bots and teamless ones are left out.
        if (team != Team::None) {
            const auto* other = t->root().gameObject().GetComponent<gx_AIShooterAgent>();
            if (other == nullptr || other->AITeam == team || other->AITeam == Team::None) continue;
        }
        list.push_back(r);
    }
    return list;
}

// --- statistics -----------------------------------------------------------------------------------------

gx_AIMananger::Record gx_AIMananger::FindRecord(std::string_view name) const {
    // The name is the key because it survives a respawn, which the view id does not.
    for (const Record& r : BotsStatistics)
        if (r->Name == name) return r;
    return nullptr;
}

// Example: a bot with view 12 respawns as 15. A late kill reported for 12 matches no record, but
// while the old object exists its agent still gives the name, and the kill is counted.
gx_AIMananger::Record gx_AIMananger::FindRecordByView(int viewID) const {
    for (const Record& r : BotsStatistics)
        if (r->ViewID == viewID) return r;
    // A bot that respawned since: its former object still names it.
    if (net::NetView* view = Client().FindView(viewID))
        if (const auto* agent = view->gameObject().GetComponent<gx_AIShooterAgent>())
            return FindRecord(agent->AIName());
    return nullptr;
}

void gx_AIMananger::SetBotKill(std::string_view killerName) {
    Record r = FindRecord(killerName);
    // A name without a record, such as a player's, is ignored.
    if (!r) return;
    r->Kills += 1;
    r->Score += ScorePerKill();
    // Relay reaches only the others, so the change is made here first. CheckScore follows once the
    // new score is in the table.
    Relay(r->Name, 0, kKill);
    if (gx_RoomSettings* settings = RoomSettings.get()) settings->CheckScore();
}

void gx_AIMananger::SetBotKillByView(int viewID) {
    if (Record r = FindRecordByView(viewID)) SetBotKill(r->Name);
}

void gx_AIMananger::SetBotDeath(std::string_view killedName) {
    Record r = FindRecord(killedName);
    if (!r) return;
    r->Deaths += 1;
    Relay(r->Name, 0, kDeath);
}

gx_AIShooterAgent* gx_AIMananger::GetBot(int viewID) const {
    // OnBotDeath takes a bot out of this list, so the view of a dead body gives null here even
    // while FindRecordByView can still resolve it.
    for (const auto& r : AllBots)
        if (gx_AIShooterAgent* bot = r.get())
            if (const net::NetView* v = bot->GetComponent<net::NetView>();
                v != nullptr && v->ViewID() == viewID)
                return bot;
    return nullptr;
}

void gx_AIMananger::DeleteBot(const std::string& name) {
    // Without a record nothing is relayed, so deleting twice sends one message.
    if (!FindRecord(name)) return;
    RemoveRecord(name);
    Relay(name, 0, kRemove);
}

// `name` is read again after the erase, so it must not point into the removed record's own Name.
// The event is raised only when a record really went.
void gx_AIMananger::RemoveRecord(std::string_view name) {
    const auto before = BotsStatistics.size();
    std::erase_if(BotsStatistics, [name](const Record& r) { return r->Name == name; });
    if (BotsStatistics.size() != before) OnBotRemoved().Raise(std::string(name));
}

const BotsStats& gx_AIMananger::GetBotWithMoreKills() const {
    size_t best = 0;
    // The strict comparison keeps the earlier record on a tie: kills of 4, 7, 7 give the second.
    for (size_t i = 1; i < BotsStatistics.size(); ++i)
        if (BotsStatistics[i]->Kills > BotsStatistics[best]->Kills) best = i;
    // On an empty table `at` throws, so callers must check first, as LeadingBot does.
    return *BotsStatistics.at(best);
}

std::optional<BotRoster::Leader> gx_AIMananger::LeadingBot() const {
    if (!botsActive_ || BotsStatistics.empty()) return std::nullopt;
    const BotsStats& best = GetBotWithMoreKills();
    return Leader{best.Name, best.Kills};
}

std::optional<Team> gx_AIMananger::TeamOfBot(std::string_view name) const {
    if (Record r = FindRecord(name)) return r->Team;
    return std::nullopt;
}

void gx_AIMananger::CreditBotKill(std::string_view killerName) {
    SetBotKill(killerName);
}

void gx_AIMananger::Relay(const std::string& name, int value, uint8_t command) {
    net::NetView* view = networkView();
    // Without a view or a room the change stays local. `value` matters only for kNewView; the
    // other commands pass 0.
    if (view == nullptr || !Client().InRoom()) return;
    view->RPC("SyncBotStat", net::RpcTarget::Others, name, value, command);
}

void gx_AIMananger::ApplyStat(const std::string& name, int value, uint8_t command) {
    // This shared pointer keeps the record alive through the switch, even when kRemove takes it
    // out of the table.
    Record r = FindRecord(name);
    if (!r || command > kNewView) return;
    switch (command) {
        case kKill:
            r->Kills += 1;
            r->Score += ScorePerKill();
            if (gx_RoomSettings* settings = RoomSettings.get()) settings->CheckScore();
            break;
        case kDeath:
            r->Deaths += 1;
            break;
        case kRemove:
            // RemoveRecord and not DeleteBot, which would relay the removal again.
            RemoveRecord(name);
            Debug::Log("bot remove");
            break;
        case kNewView:
            r->ViewID = value;
            OnBotStatUpdate().Raise(r);
            break;
        default:
            break;
    }
}

// --- players --------------------------------------------------------------------------------------------

void gx_AIMananger::OnPlayerEnter(net::Player player) {
    // Only the master answers, so a newcomer gets one table and not one from each client.
    if (!Client().IsMasterClient() || player.ActorNumber() == Client().LocalActorNr()) return;
    net::NetView* view = networkView();
    if (view == nullptr) return;
    // The newcomer missed the earlier single updates, so it needs the whole table.
    view->RPC("SyncAllBotsStats", player, WriteSnapshot(BotsStatistics));
}

void gx_AIMananger::OnNetworkPlayerPropertiesChanged(net::Player player, const net::ValueTable& changed) {
    if (isOneTeamMode() || !botsActive_) return;
    const auto team = changed.find(std::string(PropertiesKeys::TeamKey));
    if (team == changed.end() || !team->second.Is<std::string>()) return;
    const std::string& text = *team->second.As<std::string>();
    std::vector<PlayersSlots>* seats = text == "Recon"   ? &Team2PlayersSlots
                                       : text == "Delta" ? &Team1PlayersSlots
                                                         : nullptr;
    // MakeSeats runs only on the master. Where the seats are empty both loops find nothing, so
    // such a client deletes no bot.
    if (seats == nullptr) return;
    const std::string nick = player.NickName();
    // Properties can be reported again with the same team; a player already seated must not take a
    // second seat.
    for (const PlayersSlots& s : *seats)
        if (s.Player == nick) return;
    // The first seat without a player is taken even if a bot sits there and a later seat is wholly
    // free: with [bot A, free], A loses its seat.
    for (PlayersSlots& s : *seats) {
        if (!s.Player.empty()) continue;
        // The bot keeps fighting but loses its row and is not respawned.
        if (!s.Bot.empty()) DeleteBot(s.Bot);
        s.Player = nick;
        // Cleared only now, because DeleteBot reads the name through a reference to this field.
        s.Bot.clear();
        return;
    }
}

void gx_AIMananger::OnMasterClientSwitched(net::Player newMaster) {
    // Runs at most once, and not on a client that was master at the start, whose lists and seats
    // are already in place.
    if (newMaster.ActorNumber() != Client().LocalActorNr() || tookOver_ || masterAtStart_) return;
    TakeOverAsMaster();
}

void gx_AIMananger::TakeOverAsMaster() {
    tookOver_ = true;
    Debug::Log("Bots: this client is the master now and takes over " + std::to_string(BotsStatistics.size()) +
               " bots");
    MakeSeats();
    // Seats of the players first: they keep theirs; then the bots in table order.
    for (const net::Player& p : Client().PlayerList()) {
        // A player whose team has no seats is passed over.
        std::vector<PlayersSlots>* seats = SeatsOf(PlayerProperties::GetPlayerTeam(p));
        if (seats == nullptr) continue;
        for (PlayersSlots& s : *seats) {
            if (!s.Player.empty()) continue;
            s.Player = p.NickName();
            break;
        }
    }
    // With 5 seats, 2 players and 4 bots, 3 bots get a seat. The fourth fights on, and SpawnAs
    // drops its record at the next respawn if there is still no seat.
    for (const Record& r : BotsStatistics)
        CheckPlayerSlot(r->Name, r->Team);
    // All three lists are refilled from the objects found in the scene, so old entries must go
    // first or bots would appear twice.
    AllBots.clear();
    AllBotsTransforms.clear();
    SpawningBots.clear();
    const float delay =
        gx_GameData::Instance() != nullptr ? gx_GameData::Instance()->PlayerRespawnTime : 5.0f;
    for (gx_AIShooterAgent* agent : FindObjectsOfType<gx_AIShooterAgent>(true)) {
        // When this bot died is not known here, so its wait starts anew with the full delay. One
        // timer per queued body keeps the queue and the timers matched.
        if (agent->death() || agent->gameObject().name().find("(die)") != std::string::npos) {
            SpawningBots.emplace_back(agent);
            Invoke("SpawnPendingBot", delay, [this] { SpawnPendingBot(); });
            continue;
        }
        AllBots.emplace_back(agent);
        AllBotsTransforms.emplace_back(agent->AimTarget.get());
    }
    // A separate loop, so that both lists are complete before the first agent takes over.
    for (const auto& r : AllBots)
        if (gx_AIShooterAgent* agent = r.get()) agent->TakeOver();
    // A bot that died long enough ago has no body left here: it comes back by its record.
    for (const Record& r : BotsStatistics) {
        net::NetView* view = Client().FindView(r->ViewID);
        // A body that still stands was handled by the loop above, as living or as queued. Only a
        // record with no body, or one about to be destroyed, goes on.
        if (view != nullptr && !view->gameObject().destroyRequested()) continue;
        // Copies, because the timer may fire after the record has been removed or the table
        // replaced.
        const std::string name = r->Name;
        const Team team = r->Team;
        Invoke("SpawnPendingBot", delay, [this, name, team] {
            // Checked again when the timer fires: a player may have taken the seat meanwhile and
            // had the bot deleted, and it must not come back then.
            if (FindRecord(name)) SpawnAs(&name, team);
        });
    }
}

// --- remote calls ---------------------------------------------------------------------------------------

void gx_AIMananger::SyncBotStat(std::string name, int value, uint8_t command, const net::MessageInfo& info) {
    // A message that fails this check changes nothing, so the table follows the master alone.
    if (!RpcSender::IsMaster(info, "SyncBotStat")) return;
    ApplyStat(name, value, command);
}

void gx_AIMananger::SyncAllBotsStats(std::string snapshot, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "SyncAllBotsStats")) return;
    // The table gets new record objects, so a Record held from before no longer follows later
    // updates.
    BotsStatistics = ReadSnapshot(snapshot);
    Debug::Log("Received bot info count: " + std::to_string(BotsStatistics.size()));
    OnMaterStatsReceived().Raise(BotsStatistics);
    // Set after the listeners have run, so during the first snapshot they still see the earlier
    // value.
    hasMasterInfo = true;
}

// --- snapshot -------------------------------------------------------------------------------------------

std::string gx_AIMananger::WriteSnapshot(const std::vector<Record>& table) {
    // A bot Max with 3 kills, 1 death, score 150, team value 1 and view 17 becomes
    // "Max,3,1,150,1,17|". Nothing is escaped, so a name must contain neither a comma nor a bar.
    std::string text;
    for (const Record& r : table)
        text += Format("{0},{1},{2},{3},{4},{5}|", r->Name, r->Kills, r->Deaths, r->Score,
                       static_cast<int>(r->Team), r->ViewID);
    return text;
}

std::vector<gx_AIMananger::Record> gx_AIMananger::ReadSnapshot(std::string_view text) {
    std::vector<Record> table;
    // The whole field must be a number that fits: from_chars reports "" and an overflow as errors,
    // and the end check refuses "3x".
    auto number = [](std::string_view s, int32_t& out) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t bar = text.find('|', start);
        // The last record may lack its bar; it then runs to the end of the text, and the next
        // `start` ends the loop.
        if (bar == std::string_view::npos) bar = text.size();
        const std::string_view piece = text.substr(start, bar - start);
        start = bar + 1;
        if (piece.empty()) continue;
        std::vector<std::string_view> fields;
        size_t f = 0;
        // Stops at six, so further fields are ignored. Fewer than six, as in "Max,3", fail the
        // check below.
        while (fields.size() < 6) {
            const size_t comma = piece.find(',', f);
            fields.push_back(
                piece.substr(f, comma == std::string_view::npos ? std::string_view::npos : comma - f));
            if (comma == std::string_view::npos) break;
            f = comma + 1;
        }
        auto r = std::make_shared<BotsStats>();
        int32_t team = 0;
        // The team is range-checked before the cast, so no undefined value enters the table. A
        // team placed after Recon would be refused until this bound moves. One bad record is
        // skipped and the rest are still read.
        if (fields.size() != 6 || !number(fields[1], r->Kills) || !number(fields[2], r->Deaths) ||
            !number(fields[3], r->Score) || !number(fields[4], team) || !number(fields[5], r->ViewID) ||
            team < 0 || team > static_cast<int32_t>(Team::Recon)) {
            Debug::LogWarning("Bot statistics record \"" + std::string(piece) + "\" is malformed; skipped");
            continue;
        }
        r->Name = std::string(fields[0]);
        r->Team = static_cast<Team>(team);
        table.push_back(std::move(r));
    }
    return table;
}

}  // namespace kora
