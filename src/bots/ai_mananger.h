#pragma once
// Fills a match with bots and keeps their statistics. The master decides how many exist, makes them as room
// objects (so they outlive it), names them, seats them in per-team seat tables that hand a bot's place to a
// joining player, respawns the dead after the respawn delay and sends the table to players who enter. Every
// client keeps a copy of the table, which the scoreboard, the kill limit and remote bot copies read.
//
// Lives on the map's bot object with the cover registry; its scene view carries "SyncBotStat" and
// "SyncAllBotsStats", both taken only from the master.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bots/players_slots.h"
#include "core/multicast_event.h"
#include "core/network_helper.h"
#include "match/bot_roster.h"
#include "match/bot_statistics.h"
#include "match/bots_stats.h"
#include "platform/net/callbacks.h"
#include "platform/net/message_info.h"
#include "platform/net/value.h"

namespace kora {

class gx_AIShooterAgent;
class gx_GameManager;
class gx_RoomSettings;
class Transform;

class gx_AIMananger : public gx_NetworkHelper,
                      public BotRoster,
                      public IBotStatistics,
                      public net::IInRoomCallbacks {
  public:
    using Record = std::shared_ptr<BotsStats>;
    using EEvent = MulticastEvent<std::vector<Record>>;
    using StatEvent = MulticastEvent<Record>;
    using NameEvent = MulticastEvent<std::string>;

    static gx_AIMananger* Instance();
    // A whole statistics table was received; one record changed its view; a record left the table (its
    // scoreboard row goes with it).
    static EEvent& OnMaterStatsReceived();
    static StatEvent& OnBotStatUpdate();
    static NameEvent& OnBotRemoved();

    int NumberOfBots = 5;
    std::vector<Ref<gx_AIShooterAgent>> AllBots;
    std::vector<Ref<Transform>> AllBotsTransforms;
    std::vector<Record> BotsStatistics;
    Ref<gx_GameManager> GameManager;
    std::vector<PlayersSlots> Team1PlayersSlots;
    std::vector<PlayersSlots> Team2PlayersSlots;
    std::vector<std::string> BotsNames;
    Ref<gx_RoomSettings> RoomSettings;
    std::vector<Ref<gx_AIShooterAgent>> SpawningBots;
    bool hasMasterInfo = false;

    void SpawnBot(gx_AIShooterAgent* agent, Team team);
    bool CheckPlayerSlot(const gx_AIShooterAgent& agent, Team team);
    bool CheckPlayerSlot(const std::string& botName, Team team);
    bool hasSpaceInTeamForBot(Team team) const;
    bool hasSpaceInTeam(Team team) const;
    void OnBotDeath(gx_AIShooterAgent& agent, gx_AIShooterAgent* killer);
    void SpawnPendingBot();
    // The enemies' aim targets for the bot whose aim target is `bot` (master only; empty elsewhere).
    std::vector<Ref<Transform>> GetOtherBots(Transform* bot, Team team) const;
    void SetBotKill(std::string_view killerName);
    // The kill credit of a bot found by its current or former view, whatever its object is named now.
    void SetBotKillByView(int viewID);
    void SetBotDeath(std::string_view killedName);
    gx_AIShooterAgent* GetBot(int viewID) const;
    void DeleteBot(const std::string& name);
    // The record with the most kills, the first one on a tie; the table must not be empty.
    const BotsStats& GetBotWithMoreKills() const;
    Record FindRecord(std::string_view name) const;
    Record FindRecordByView(int viewID) const;

    void OnPlayerEnter(net::Player player);
    void OnNetworkPlayerPropertiesChanged(net::Player player, const net::ValueTable& changed);
    // The new master rebuilds what only the master keeps, from the table and the players' teams.
    void TakeOverAsMaster();
    void OnMasterClientSwitched(net::Player newMaster) override;

    // The snapshot text: "{Name},{Kills},{Deaths},{Score},{Team},{ViewID}|" per record, in table order.
    static std::string WriteSnapshot(const std::vector<Record>& table);
    static std::vector<Record> ReadSnapshot(std::string_view text);

    // BotRoster
    std::optional<Leader> LeadingBot() const override;
    std::optional<Team> TeamOfBot(std::string_view name) const override;
    void CreditBotKill(std::string_view killerName) override;

    // IBotStatistics: the scoreboard's bot rows.
    bool BotsActive() const override { return botsActive_; }
    const std::vector<Record>& BotsStatisticsTable() const override { return BotsStatistics; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void SyncBotStat(std::string name, int value, uint8_t command, const net::MessageInfo& info);
    void SyncAllBotsStats(std::string snapshot, const net::MessageInfo& info);

  private:
    void SpawnAs(const std::string* respawnName, Team team);
    void ApplyStat(const std::string& name, int value, uint8_t command);
    void Relay(const std::string& name, int value, uint8_t command);
    void RemoveRecord(std::string_view name);
    std::vector<PlayersSlots>* SeatsOf(Team team);
    void MakeSeats();

    bool botsActive_ = false;
    bool subscribed_ = false;
    bool tookOver_ = false;
    bool masterAtStart_ = false;
};

}  // namespace kora
