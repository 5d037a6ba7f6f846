// The HUD's scoreboard: rows for every player with a team and every bot, spectators counted, each panel
// highest score first.
#include <algorithm>

#include "core/game_texts.h"
#include "core/player_properties.h"
#include "match/bot_statistics.h"
#include "match/player_scoreboard_ui.h"
#include "match/ui_references.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"
#include "platform/ui/rect_transform.h"

namespace kora {

// Safe to repeat after any property change: known players and bots have their rows refreshed, and
// a row is made only where none is found. Does nothing while disconnected.
void gx_UIReferences::UpdateScoreboard() {
    if (!isConnected()) return;
    const GameMode mode = GetGameMode();
    const bool ffa = mode == GameMode::FFA;
    // Free-for-all puts everyone in one panel. Otherwise Delta goes to the first panel and any
    // other team to the second. A missing panel gives null, and MakeRow then leaves the row
    // without a parent.
    auto panelFor = [&](Team team) -> Transform* {
        GameObject* panel = ffa                   ? TeamFFAPanel.get()
                            : team == Team::Delta ? Team1Panel.get()
                                                  : Team2Panel.get();
        return panel != nullptr ? &panel->transform() : nullptr;
    };
    int spectators = 0;
    for (const net::Player& player : net::NetworkClient::Get().PlayerList()) {
        const Team team = PlayerProperties::GetPlayerTeam(player);
        // A player without a team counts as a spectator and is passed over before any row is
        // looked up or made.
        if (team == Team::None) {
            ++spectators;
            continue;
        }
        if (gx_PlayerScoreboardUI* row = FindRow(player.ActorNumber())) {
            row->Refresh();
            continue;
        }
        if (gx_PlayerScoreboardUI* row = MakeRow(panelFor(team))) row->Init(player, this, nullptr);
    }
    if (IBotStatistics* bots = BotStatistics::Find(); bots != nullptr && bots->BotsActive()) {
        const std::vector<std::shared_ptr<BotsStats>>& table = bots->BotsStatisticsTable();
        for (const std::shared_ptr<BotsStats>& record : table) {
            if (!record) continue;
            const BotsStats& bot = *record;
            // The first pass over a table with records makes the bot rows; from then on the flag
            // sends each pass to the lookup by name. Without the flag every update would add
            // another set of rows.
            if (!botsScoreInstance) {
                if (gx_PlayerScoreboardUI* row = MakeRow(panelFor(bot.Team)))
                    row->Init(net::Player(), this, &bot);
            } else if (gx_PlayerScoreboardUI* row = FindBotRow(bot.Name)) {
                row->Bot = bot;
                row->InitBot();
            }
        }
        // Bots that enter the table later get no row.
        if (!table.empty()) botsScoreInstance = true;
        // Runs after the loop and also for an empty table, in which case all the bot rows are
        // removed.
        RemoveLeftBots(table);
    }
    if (Text* label = SpectatorsCountText.get()) label->text = Format(gx_GameTexts::Spectators, spectators);
    SortScoreboard();
}

// Makes an empty row and lists it; the caller must still call Init on it. Returns null without a
// template, when the object cannot be made, or when it lacks the row component, so callers test
// the result.
gx_PlayerScoreboardUI* gx_UIReferences::MakeRow(Transform* parent) {
    if (PlayerScoreboardTemplate.empty()) return nullptr;
    GameObject* object = Instantiate(PlayerScoreboardTemplate.name, Vector3(), Quaternion::identity);
    if (object == nullptr) return nullptr;
    if (parent != nullptr) object->transform().SetParent(parent, false);
    gx_PlayerScoreboardUI* row = object->GetComponent<gx_PlayerScoreboardUI>();
    if (row == nullptr) {
        Debug::LogError("The scoreboard row template has no gx_PlayerScoreboardUI");
        kora::Destroy(object);
        return nullptr;
    }
    // Appended last, so the list holds only usable rows and keeps their creation order, which
    // SortPanel relies on to break ties.
    cachePlayerScoreboard.emplace_back(row);
    return row;
}

// Bot rows are passed over because they are initialised with an empty player, whose number
// identifies nobody.
gx_PlayerScoreboardUI* gx_UIReferences::FindRow(int actorNumber) {
    // By actor number, not by the name key: "Ann1" + "2" and "Ann" + "12" name the same row.
    for (const Ref<gx_PlayerScoreboardUI>& ref : cachePlayerScoreboard)
        if (gx_PlayerScoreboardUI* row = ref.get();
            row != nullptr && !row->isBot() && row->cachePlayer.ActorNumber() == actorNumber)
            return row;
    return nullptr;
}

// Bots are told apart by exact name. If two share one, the row made first is the one found.
gx_PlayerScoreboardUI* gx_UIReferences::FindBotRow(const std::string& name) {
    for (const Ref<gx_PlayerScoreboardUI>& ref : cachePlayerScoreboard)
        if (gx_PlayerScoreboardUI* row = ref.get(); row != nullptr && row->isBot() && row->Bot->Name == name)
            return row;
    return nullptr;
}

// References whose row is already gone are cleared out in the same pass.
void gx_UIReferences::ForgetRow(const gx_PlayerScoreboardUI& row) {
    std::erase_if(cachePlayerScoreboard,
                  [&](const Ref<gx_PlayerScoreboardUI>& r) { return r.get() == nullptr || r.get() == &row; });
}

void gx_UIReferences::RemoveLeftBots(const std::vector<std::shared_ptr<BotsStats>>& table) {
    // A record leaves the table when a player takes its bot's seat: its row goes with it.
    std::vector<gx_PlayerScoreboardUI*> gone;
    for (const Ref<gx_PlayerScoreboardUI>& ref : cachePlayerScoreboard) {
        gx_PlayerScoreboardUI* row = ref.get();
        // A row already on its way out is left alone, so it is not asked to destroy itself twice.
        if (row == nullptr || !row->isBot() || row->destroyRequested()) continue;
        // With rows for bots A, B and C and a table of A and C, only B is collected. Null records
        // match no row.
        const bool listed = std::any_of(table.begin(), table.end(), [&](const std::shared_ptr<BotsStats>& r) {
            return r != nullptr && r->Name == row->Bot->Name;
        });
        if (!listed) gone.push_back(row);
    }
    for (gx_PlayerScoreboardUI* row : gone)
        row->Destroy();  // leaves the cache, so not while walking it
}

// Matches the name of the row's game object, not the bot record. It returns straight after the
// first match, because destroying a row can change the list being walked.
void gx_UIReferences::RemoveUIBot(const std::string& name) {
    for (const Ref<gx_PlayerScoreboardUI>& ref : cachePlayerScoreboard)
        if (gx_PlayerScoreboardUI* row = ref.get(); row != nullptr && row->gameObject().name() == name) {
            row->Destroy();
            return;
        }
}

void gx_UIReferences::SortScoreboard() {
    std::vector<gx_PlayerScoreboardUI*> first;
    std::vector<gx_PlayerScoreboardUI*> second;
    const bool ffa = GetGameMode() == GameMode::FFA;
    for (const Ref<gx_PlayerScoreboardUI>& ref : cachePlayerScoreboard) {
        gx_PlayerScoreboardUI* row = ref.get();
        if (row == nullptr || row->destroyRequested()) return;  // a row went away: the next pass sorts
        // In free-for-all all rows are sorted as one panel whatever their team. In team modes a
        // row of neither team keeps its place.
        if (ffa || row->InitTeam == Team::Delta)
            first.push_back(row);
        else if (row->InitTeam == Team::Recon)
            second.push_back(row);
    }
    SortPanel(first);
    SortPanel(second);
}

void gx_UIReferences::SortPanel(std::vector<gx_PlayerScoreboardUI*>& rows) {
    // Ascending and stable, then placed from the bottom: the highest score stands at the top and, among
    // equal scores, the row made later stands higher.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const gx_PlayerScoreboardUI* a, const gx_PlayerScoreboardUI* b) {
                         return a->GetScore() < b->GetScore();
                     });
    const int n = static_cast<int>(rows.size());
    // Rows made in the order A with 5, B with 9 and C with 5 sort to A, C, B and get the places 2,
    // 1 and 0, so the panel reads B, C, A from the top. Filling from the last place upward leaves
    // the rows already placed where they are.
    for (int i = 0; i < n; ++i)
        rows[static_cast<size_t>(i)]->transform().SetSiblingIndex(n - 1 - i);
}

void gx_UIReferences::OpenScoreboardPopUp(bool active, net::Player player) {
    // Remembered before the pop-up is looked up, so the chosen player is known even without one,
    // and closing replaces it too.
    PlayerPopUp = player;
    GameObject* popUp = ScoreBoardPopUp.get();
    if (popUp == nullptr) return;
    popUp->SetActive(active);
    if (!active) return;
    // Placed only on opening, at the pointer, so the pop-up appears beside the row that was
    // clicked and does not follow the mouse.
    if (RectTransform* rect = popUp->GetComponent<RectTransform>()) {
        const Vector3 pointer = Input::mousePosition();
        rect->transform().SetPosition(Vector3(pointer.x, pointer.y, 0));
    }
}

void gx_UIReferences::OnPlayerLeftRoom(net::Player otherPlayer) {
    // A player who never had a row, such as a spectator, leaves nothing to remove.
    if (gx_PlayerScoreboardUI* row = FindRow(otherPlayer.ActorNumber())) row->Destroy();
}

// The changed values are not examined; a full pass covers whichever of them the rows show.
void gx_UIReferences::OnRoomPropertiesUpdate(const net::ValueTable&) {
    UpdateScoreboard();
}

void gx_UIReferences::OnPlayerPropertiesUpdate(net::Player, const net::ValueTable&) {
    UpdateScoreboard();
}

}  // namespace kora
