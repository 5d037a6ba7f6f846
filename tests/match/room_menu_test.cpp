// The in-room menu over the match cluster: team join by the HUD's buttons and by automatic choice, the
// scoreboard, the menu keys, class change, suicide, spectator flight and the ping limit.
#include <gtest/gtest.h>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/network_game.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "match/bot_statistics.h"
#include "match/player_scoreboard_ui.h"
#include "match/spectator_camera.h"
#include "match_cluster.h"
#include "platform/engine/prefs_store.h"
#include "platform/media/input.h"
#include "platform/net/message_info.h"
#include "player/player_damage_manager.h"
#include "support/lobby_driver.h"

namespace kora::test {
namespace {

constexpr const char* kJoinDelta = "HUD/JoinButtons/Delta";
constexpr const char* kJoinRecon = "HUD/JoinButtons/Recon";
constexpr const char* kJoinFFA = "HUD/JoinButtons/FFA";

class KickCounter : public Component, public net::IOnEventCallback {
  public:
    int received = 0;  // kick events from the master (actor 1)
    void OnEvent(const net::EventData& e) override {
        received += e.Code == PropertiesKeys::KickPlayerEvent && e.Sender == 1;
    }
};

bool Tap(MatchCluster& c, int i, const std::string& path) {
    LobbyDriver driver(c.runtime(i));
    if (driver.Tap(path)) return true;
    ADD_FAILURE() << "client " << i << ": " << driver.error();
    return false;
}

void Key(MatchCluster& c, int i, KeyCode key) {
    c.With(i, [&] { Input::state().KeyDown(key); });
    c.Step();
    c.With(i, [&] { Input::state().KeyUp(key); });
    c.Step();
}

std::string TeamOf(MatchCluster& c, int viewer, int player) {
    return c.With(viewer, [&] {
        return std::string(NameOf(PlayerProperties::GetPlayerTeam(c.client(viewer).FindPlayer(player + 1))));
    });
}

// The rows under a panel, top first, as "name kills".
std::vector<std::string> Rows(MatchCluster& c, int i, const Ref<GameObject>& panel) {
    std::vector<std::string> out;
    c.With(i, [&] {
        if (panel.get() == nullptr) return;
        for (Transform* child : panel->transform().children()) {
            if (child->gameObject().destroyRequested()) continue;
            auto* row = child->gameObject().GetComponent<gx_PlayerScoreboardUI>();
            if (row != nullptr) out.push_back(row->NameText->text + " " + row->ScoreText->text);
        }
    });
    return out;
}

void SetScore(MatchCluster& c, int i, int score) {
    c.With(i, [&] {
        c.client(i).LocalPlayer().SetCustomProperties({{std::string(PropertiesKeys::ScoreKey), score}});
    });
}

// Automatic choice in each round of a round match: equal teams join Delta, one more in Delta joins Recon.
// The choice is armed again at the round reset (it used to run once per scene, so nobody was placed after
// round 1).
TEST(RoomMenu, AutomaticTeamInEveryRoundOfARoundMatch) {
    RoomSetup setup;
    setup.autoTeam = true;
    setup.style = RoundStyle::Rounds;
    setup.timeRoom = 40;
    MatchCluster c(3);
    ASSERT_TRUE(c.StartAll(setup, 1));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(c.hud(0).AutoTeamUI->activeSelf());  // waiting out the delay
        ASSERT_TRUE(c.StepUntil([&] { return c.menu(0).isPlaying; }, 400));
        c.Step(10);
        EXPECT_EQ(TeamOf(c, 0, 0), "Delta");  // 0 and 0
        EXPECT_EQ(c.hud(0).State, RoomMenuState::Hidde);
        EXPECT_FALSE(c.hud(0).AutoTeamUI->activeSelf());
        if (round == 1) {
            ASSERT_TRUE(c.Enter(1, setup));
            c.LoadMap(1);
        }
        ASSERT_TRUE(c.StepUntil([&] { return c.menu(1).isPlaying; }, 400));
        c.Step(10);
        EXPECT_EQ(TeamOf(c, 0, 1), "Recon");  // one more in Delta
        if (round == 2) break;
        for (int i = 0; i < 2; ++i)
            c.With(i, [&] { c.clock(i).FinishRound(); });
        ASSERT_TRUE(c.StepUntil([&] { return c.menu(0).isFinish && c.menu(1).isFinish; }, 10));
        // The second player's device stalls for a moment, so the two automatic choices do not cross (two at
        // the same moment may pick one team: nobody checks and sets).
        c.Freeze(1, true);
        c.StepSeconds(2.0f);
        c.Freeze(1, false);
        ASSERT_TRUE(c.StepUntil([&] { return !c.menu(0).isFinish && !c.menu(1).isFinish; }, 1500));
        ASSERT_FALSE(c.menu(1).isPlaying);

        c.Step(5);
        EXPECT_EQ(TeamOf(c, 0, 0), "None");
    }
}

// A player who joins by hand in an automatic-team room before the choice is made is not placed again, and
// the waiting panel goes.
TEST(RoomMenu, AManualJoinBeforeTheAutomaticChoiceEndsIt) {
    RoomSetup setup;
    setup.autoTeam = true;
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(setup));
    ASSERT_TRUE(c.hud(0).AutoTeamUI->activeSelf());
    c.With(0, [&] { c.hud(0).JoinTeam(2); });
    c.StepSeconds(4.0f);
    EXPECT_EQ(TeamOf(c, 0, 0), "Recon");
    EXPECT_FALSE(c.hud(0).AutoTeamUI->activeSelf());
    EXPECT_TRUE(c.menu(0).AlredyAuto);
}

// The change-team button is offered after the first join and after the first and second change; not after
// the third change (the fourth join).
TEST(RoomMenu, ChangeTeamIsOfferedAfterTheFirstThreeJoinsOnly) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    c.With(0, [] { gx_GameData::Instance()->CanChangeTeam = true; });
    const char* joins[] = {kJoinDelta, kJoinRecon, kJoinDelta, kJoinRecon};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE("join " + std::to_string(n + 1));
        if (n > 0) {
            ASSERT_TRUE(Tap(c, 0, "HUD/BottomMenu/ChangeTeam"));
        }
        ASSERT_TRUE(Tap(c, 0, joins[n]));
        c.Step(5);
        EXPECT_EQ(c.hud(0).ChangeTeamTimes, n + 1);
        EXPECT_EQ(c.hud(0).ChangeTeamButton->activeSelf(), n < 3);
        EXPECT_EQ(TeamOf(c, 0, 0), n % 2 == 0 ? "Delta" : "Recon");
        if (n < 3) {
            Key(c, 0, KeyCode::Escape);  // the pause menu shows the button
            ASSERT_TRUE(c.hud(0).BottonMenu->activeSelf());
        }
    }
}

// Spectators are counted, not listed; a team change moves the row; equal scores put the later row higher;
// a nickname's markup reads literally.
TEST(RoomMenu, ScoreboardListsTeamsSortsByScoreAndCountsSpectators) {
    MatchCluster c(4);
    c.With(2, [&] { c.client(2).SetNickName("<color=red>Eve"); });
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 2);
    c.JoinTeam(2, 2);  // player 3 stays a spectator
    c.Step(10);
    gx_UIReferences& hud = c.hud(3);
    c.With(3, [&] { hud.UpdateScoreboard(); });
    EXPECT_EQ(Rows(c, 3, hud.Team1Panel), (std::vector<std::string>{"player0 0"}));
    EXPECT_EQ(Rows(c, 3, hud.Team2Panel), (std::vector<std::string>{"&lt;color=red>Eve 0", "player1 0"}));
    EXPECT_EQ(hud.SpectatorsCountText->text, "<b>1</b> SPECTATORS");

    SetScore(c, 1, 30);
    c.Step(10);
    EXPECT_EQ(Rows(c, 3, hud.Team2Panel), (std::vector<std::string>{"player1 30", "&lt;color=red>Eve 0"}));
    SetScore(c, 2, 30);
    c.Step(10);  // equal: the row made later (Eve's) stands higher
    EXPECT_EQ(Rows(c, 3, hud.Team2Panel), (std::vector<std::string>{"&lt;color=red>Eve 30", "player1 30"}));

    c.JoinTeam(1, 1);
    c.Step(10);
    c.With(3, [&] { hud.UpdateScoreboard(); });
    EXPECT_EQ(Rows(c, 3, hud.Team1Panel), (std::vector<std::string>{"player1 30", "player0 0"}));
    EXPECT_EQ(Rows(c, 3, hud.Team2Panel), (std::vector<std::string>{"&lt;color=red>Eve 30"}));
    EXPECT_EQ(hud.cachePlayerScoreboard.size(), 3u);
}

// Rows are found by actor number: "Ann1" with actor 11 and "Ann" with actor 11... the keys "Ann1"+"1" and
// "Ann"+"11" are the same text, yet each player keeps a row of their own.
TEST(RoomMenu, RowsOfPlayersWhoseKeysCollideStaySeparate) {
    MatchCluster c(2);
    c.With(0, [&] { c.client(0).SetNickName("Ann1"); });
    c.With(1, [&] { c.client(1).SetNickName("Ann"); });
    RoomSetup setup;
    ASSERT_TRUE(c.Enter(0, setup));
    // Rejoining raises the actor number until the second player's key reads like the first one's.
    ASSERT_TRUE(c.Enter(1, setup));
    while (c.client(1).LocalPlayer().ActorNumber() < 11) {
        c.With(1, [&] {
            c.client(1).SetMessageQueueRunning(true);  // held since the join, as the lobby does
            c.client(1).LeaveRoom();
        });
        ASSERT_TRUE(c.StepUntil([&] { return !c.client(1).InRoom() && c.client(1).IsConnectedAndReady(); }))
            << static_cast<int>(c.client(1).State());
        c.With(1, [&] { c.client(1).JoinRoom("R"); });
        ASSERT_TRUE(c.StepUntil([&] { return c.client(1).InRoom(); }));
    }
    ASSERT_EQ(c.client(1).LocalPlayer().ActorNumber(), 11);
    c.LoadMap(0);
    c.Step(5);
    c.LoadMap(1);
    c.Step(5);
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 1);
    SetScore(c, 1, 7);
    c.Step(10);
    c.With(0, [&] { c.hud(0).UpdateScoreboard(); });
    EXPECT_EQ(Rows(c, 0, c.hud(0).Team1Panel), (std::vector<std::string>{"Ann 7", "Ann1 0"}));
}

// The pause key opens the menu only while playing: not before the spawn, not after the round, not in
// spectator flight. The scoreboard key is ignored while the settings panel is open.
TEST(RoomMenu, PauseAndScoreboardKeysFollowThePlayersState) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    gx_UIReferences& hud = c.hud(0);
    const RoomMenuState before = hud.State;
    Key(c, 0, KeyCode::Escape);
    EXPECT_EQ(hud.State, before);  // no body yet

    ASSERT_TRUE(Tap(c, 0, kJoinDelta));
    c.Step(5);
    ASSERT_EQ(hud.State, RoomMenuState::Hidde);
    Key(c, 0, KeyCode::Escape);
    EXPECT_EQ(hud.State, RoomMenuState::Full);
    EXPECT_TRUE(hud.ScoreboardUI->activeSelf());
    EXPECT_EQ(c.With(0, [] { return Cursor::lockState(); }), CursorLockMode::None);
    ASSERT_TRUE(Tap(c, 0, "HUD/BottomMenu/Settings"));
    EXPECT_EQ(hud.State, RoomMenuState::Options);
    c.With(0, [] { Input::state().KeyDown(KeyCode::N); });
    c.Step();
    EXPECT_EQ(hud.State, RoomMenuState::Options);
    c.With(0, [] { Input::state().KeyUp(KeyCode::N); });
    c.Step();
    ASSERT_TRUE(Tap(c, 0, "HUD/BottomMenu/Resume"));
    EXPECT_EQ(hud.State, RoomMenuState::Hidde);

    // Held N shows the scoreboard until released.
    c.With(0, [] { Input::state().KeyDown(KeyCode::N); });
    c.Step(3);
    EXPECT_EQ(hud.State, RoomMenuState::Scoreboard);
    c.With(0, [] { Input::state().KeyUp(KeyCode::N); });
    c.Step();
    EXPECT_EQ(hud.State, RoomMenuState::Hidde);

    c.With(0, [&] { hud.SpectatorMode(true); });
    Key(c, 0, KeyCode::Escape);
    EXPECT_EQ(hud.State, RoomMenuState::Hidde);
    c.With(0, [&] { hud.SpectatorMode(false); });

    c.With(0, [&] { c.clock(0).FinishRound(); });
    c.Step();
    Key(c, 0, KeyCode::Escape);
    EXPECT_EQ(hud.State, RoomMenuState::Hidde);
}

// A spectator flies the overview camera; joining a team from there spawns the player.
TEST(RoomMenu, SpectatorFliesAndSpawnsOnJoining) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    ASSERT_TRUE(Tap(c, 0, "HUD/JoinButtons/Spectate"));
    c.Step();
    EXPECT_TRUE(c.menu(0).SpectatorMode);
    EXPECT_TRUE(c.hud(0).SpectatorUI->activeSelf());
    EXPECT_FALSE(c.hud(0).JoinBusttons->activeSelf());
    auto* flight = c.With(0, [&] { return c.menu(0).GetComponentInChildren<gx_SpectatorCamera>(true); });
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(flight->enabled());
    const Vector3 start = flight->transform().position();
    c.With(0, [] { Input::state().KeyDown(KeyCode::Q); });
    c.StepSeconds(1.0f);
    c.With(0, [] { Input::state().KeyUp(KeyCode::Q); });
    EXPECT_NEAR(flight->transform().position().y - start.y, 4.0f, 0.2f);

    ASSERT_TRUE(Tap(c, 0, "HUD/Spectator/Back"));
    ASSERT_TRUE(Tap(c, 0, kJoinRecon));
    c.Step(5);
    EXPECT_FALSE(c.menu(0).SpectatorMode);
    EXPECT_FALSE(flight->enabled());
    EXPECT_TRUE(c.gm(0).OurPlayer);

    // A join straight from spectator flight spawns too.
    MatchCluster d(1);
    ASSERT_TRUE(d.StartAll(RoomSetup{}));
    d.With(0, [&] { d.hud(0).SpectatorMode(true); });
    d.With(0, [&] { d.hud(0).JoinTeam(1); });
    d.Step(5);
    EXPECT_TRUE(d.gm(0).OurPlayer);
    EXPECT_FALSE(d.menu(0).SpectatorMode);
}

// The first two suicides only kill the player; the third takes it out of the room and back to the menu.
TEST(RoomMenu, TheThirdSuicideLeavesTheRoom) {
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    ASSERT_TRUE(Tap(c, 0, kJoinDelta));
    ASSERT_TRUE(Tap(c, 1, kJoinRecon));
    // Alive, in a running match and past the spawn protection, which would absorb the suicide.
    auto ready = [&] {
        return c.With(0, [&] {
            GameObject* me = c.gm(0).OurPlayer.get();
            auto* health = me != nullptr ? me->GetComponent<gx_PlayerDamageManager>() : nullptr;
            return c.gm(0).GameMatchState == MatchState::Playing && gx_GameManager::Shared().isAlive &&
                   health != nullptr && !health->isProtectionEnable();
        });
    };
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("suicide " + std::to_string(n));
        ASSERT_TRUE(c.StepUntil(ready, 1500));
        Key(c, 0, KeyCode::Escape);
        ASSERT_TRUE(c.hud(0).SuicideButton->activeSelf());
        ASSERT_TRUE(Tap(c, 0, "HUD/BottomMenu/Suicide"));
        c.Step(5);
        EXPECT_EQ(c.With(0, [] { return gx_GameManager::Shared().SuicideCount; }), n);
        if (n < 3) {
            EXPECT_EQ(c.With(1, [&] { return PlayerProperties::GetDeaths(c.client(1).FindPlayer(1)); }), n)
                << "the player died";
        }
        EXPECT_EQ(c.client(0).InRoom() || c.client(0).State() == net::ClientState::Leaving, n < 3);
    }
    EXPECT_TRUE(c.StepUntil([&] { return c.ActiveScene(0) == "MainMenu"; }, 600));
    EXPECT_EQ(c.LogCount(0, "OnLeftRoom (local)"), 1u);
}

// Free-for-all: one list of rows, the join button of the mode, and the leader label with the nickname's
// markup escaped.
TEST(RoomMenu, FreeForAllListsEveryoneTogetherAndEscapesTheLeader) {
    RoomSetup setup;
    setup.mode = "FFA";
    MatchCluster c(2);
    c.With(1, [&] { c.client(1).SetNickName("<b>Max"); });
    ASSERT_TRUE(c.StartAll(setup));
    ASSERT_TRUE(Tap(c, 0, kJoinFFA));
    ASSERT_TRUE(Tap(c, 1, kJoinFFA));
    c.With(1, [&] {
        c.client(1).LocalPlayer().SetCustomProperties({{std::string(PropertiesKeys::KillsKey), 2}});
    });
    SetScore(c, 1, 20);
    c.Step(10);
    gx_UIReferences& hud = c.hud(0);
    c.With(0, [&] { hud.UpdateScoreboard(); });
    EXPECT_TRUE(hud.FFAScoreboardRoot->activeSelf());
    EXPECT_FALSE(hud.TDMScoreboardsRoot->activeSelf());
    EXPECT_EQ(Rows(c, 0, hud.TeamFFAPanel), (std::vector<std::string>{"&lt;b>Max 20", "player0 0"}));
    EXPECT_EQ(hud.FFAScoreText->text, "PLAYER STAR:\n<size=14><color=black>&lt;b>Max</color></size>");
}

// Leaving asks first; staying closes the question; leaving fades to black and loads the main menu.
TEST(RoomMenu, LeaveAsksThenFadesToTheMainMenu) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    ASSERT_TRUE(Tap(c, 0, kJoinDelta));
    c.Step(5);
    Key(c, 0, KeyCode::Escape);
    ASSERT_TRUE(Tap(c, 0, "HUD/BottomMenu/Leave"));
    ASSERT_TRUE(c.hud(0).LeaveComfirmUI->activeSelf());
    ASSERT_TRUE(Tap(c, 0, "HUD/LeaveConfirm/No"));
    EXPECT_FALSE(c.hud(0).LeaveComfirmUI->activeSelf());
    EXPECT_TRUE(c.client(0).InRoom());
    ASSERT_TRUE(Tap(c, 0, "HUD/BottomMenu/Leave"));
    ASSERT_TRUE(Tap(c, 0, "HUD/LeaveConfirm/Yes"));
    EXPECT_TRUE(c.hud(0).BlackScreen->activeSelf());
    ASSERT_TRUE(c.StepUntil([&] { return !c.client(0).InRoom(); }, 100));
    c.Step(10);
    EXPECT_GT(c.hud(0).FinalFadeAlpha->alpha, 0.0f);  // fading to black
    EXPECT_TRUE(c.StepUntil([&] { return c.ActiveScene(0) == "MainMenu"; }, 200));
    EXPECT_EQ(c.LogCount(0, "OnLeftRoom (local)"), 1u);
}

// Ping at or above the room's limit shows the warning and leaves 11 s later, marked as a ping kick; below it
// nothing happens, and a limit below 1 turns the check off.
TEST(RoomMenu, PingAtTheLimitLeavesAfterElevenSeconds) {
    struct Case {
        int limit;
        bool leaves;
    };
    for (const Case k : {Case{1, true}, Case{5000, false}, Case{0, false}}) {
        SCOPED_TRACE("limit " + std::to_string(k.limit));
        RoomSetup setup;
        setup.maxPing = k.limit;
        MatchCluster c(1, 0.02f, 0.02);
        GameObject* helper = c.With(0, [&] {
            GameObject* go = c.runtime(0).CreateGameObject("NetworkGame");
            go->AddComponent<gx_NetworkGame>();
            return go;
        });
        ASSERT_TRUE(c.StartAll(setup));
        c.JoinTeam(0, 1);
        c.StepSeconds(5.5f);  // the first check
        EXPECT_EQ(c.hud(0).PingUI->activeSelf(), k.leaves);
        c.StepSeconds(10.0f);
        EXPECT_TRUE(c.client(0).InRoom());
        c.StepSeconds(1.5f);
        EXPECT_EQ(!c.client(0).InRoom(), k.leaves);
        EXPECT_EQ(helper->GetComponent<gx_NetworkGame>()->hasPingKick, k.leaves);
    }
}

// Kick buttons show on the master's rows of other players only; a kick raises event 101 at that player.
TEST(RoomMenu, KickButtonsOnTheMasterOnly) {
    MatchCluster c(2);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    c.JoinTeam(0, 1);
    c.JoinTeam(1, 1);
    c.Step(10);
    for (int i = 0; i < 2; ++i) {
        c.With(i, [&] { c.hud(i).UpdateScoreboard(); });
        for (const Ref<gx_PlayerScoreboardUI>& row : c.hud(i).cachePlayerScoreboard) {
            const bool own = row->cachePlayer.ActorNumber() == c.client(i).LocalPlayer().ActorNumber();
            EXPECT_EQ(row->KickButton->activeSelf(), i == 0 && !own) << "client " << i;
        }
    }
    KickCounter* counter = c.With(1, [&] {
        GameObject* go = c.runtime(1).CreateGameObject("KickCounter");
        auto* k = go->AddComponent<KickCounter>();
        c.client(1).AddCallbackTarget(k);
        return k;
    });
    for (const Ref<gx_PlayerScoreboardUI>& row : c.hud(1).cachePlayerScoreboard)
        c.With(1, [&] { row->Kick(); });  // not the master: nothing is sent
    for (const Ref<gx_PlayerScoreboardUI>& row : c.hud(0).cachePlayerScoreboard)
        if (row->KickButton->activeSelf()) c.With(0, [&] { row->Kick(); });
    c.Step(10);
    EXPECT_EQ(counter->received, 1);
}

// The kicked player's network helper takes event 101 only from the master: it stores "Kick" = 1 and leaves.
TEST(RoomMenu, TheKickEventFromTheMasterOnlyMakesThePlayerLeave) {
    MatchCluster c(3);
    for (int i = 1; i < 3; ++i)
        c.With(i, [&] { c.runtime(i).CreateGameObject("NetworkGame")->AddComponent<gx_NetworkGame>(); });
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    c.Step(10);
    const net::Player target = c.client(0).PlayerList().back();
    const int targetClient = target.ActorNumber() == c.client(1).LocalActorNr() ? 1 : 2;
    const int other = 3 - targetClient;
    net::RaiseEventOptions options;
    options.targetActors = {target.ActorNumber()};
    c.With(other,
           [&] { c.client(other).RaiseEvent(PropertiesKeys::KickPlayerEvent, net::Value(), options); });
    c.Step(10);
    EXPECT_TRUE(c.client(targetClient).InRoom()) << "a kick from a player who is not the master is ignored";
    c.With(0, [&] { c.client(0).RaiseEvent(PropertiesKeys::KickPlayerEvent, net::Value(), options); });
    c.Step(10);
    EXPECT_FALSE(c.client(targetClient).InRoom());
    EXPECT_EQ(c.With(targetClient, [] { return PlayerPrefs::GetInt(PropertiesKeys::KickKey); }), 1);
}

// Class buttons are in player order; the marked (not interactable) button is the class's own.
TEST(RoomMenu, ClassButtonsSelectAndMarkTheClass) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    struct Case {
        const char* button;
        PlayerClass chosen;
    };
    for (const Case k : {Case{"Engineer", PlayerClass::Engineer}, Case{"Support", PlayerClass::Support},
                         Case{"Assault", PlayerClass::Assault}}) {
        SCOPED_TRACE(k.button);
        ASSERT_TRUE(Tap(c, 0, std::string("HUD/ClassButtons/") + k.button));
        EXPECT_EQ(c.menu(0).PlayerClass, k.chosen);
        EXPECT_EQ(c.With(0, [] { return PlayerProperties::GetSavePlayerClass(); }), k.chosen);
        const auto& buttons = c.hud(0).ClassButtons;
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->interactable, i != static_cast<size_t>(k.chosen)) << i;
        EXPECT_EQ(buttons[static_cast<size_t>(k.chosen)]->gameObject().name(), k.button);
    }
}

// "1 VS 7" in a free-for-all of 8, "4 VS 4" in a team mode of 8 and of 9.
TEST(RoomMenu, MaxPlayersLabel) {
    struct Case {
        const char* mode;
        int maxPlayers;
        const char* text;
    };
    for (const Case k : {Case{"FFA", 8, "1 VS 7"}, Case{"TDM", 8, "4 VS 4"}, Case{"TDM", 9, "4 VS 4"}}) {
        RoomSetup setup;
        setup.mode = k.mode;
        setup.maxPlayers = k.maxPlayers;
        MatchCluster c(1);
        ASSERT_TRUE(c.StartAll(setup));
        EXPECT_EQ(c.hud(0).MaxPlayerText->text, k.text) << k.mode << " " << k.maxPlayers;
        // Only the mode's join buttons are offered.
        const bool ffa = std::string(k.mode) == "FFA";
        LobbyDriver driver(c.runtime(0));
        EXPECT_EQ(driver.CanUse(kJoinFFA), ffa);
        EXPECT_EQ(driver.CanUse(kJoinDelta), !ffa);
    }
}

// A stand-in bot manager with a statistics table the test fills.
class FakeBots : public Component, public IBotStatistics {
  public:
    std::vector<std::shared_ptr<BotsStats>> table;
    bool BotsActive() const override { return true; }
    const std::vector<std::shared_ptr<BotsStats>>& BotsStatisticsTable() const override { return table; }
    void Add(std::string name, int kills, int deaths, int score, Team team) {
        table.push_back(std::make_shared<BotsStats>(BotsStats{std::move(name), kills, deaths, score, team}));
    }
};

// Bot rows come from the bot manager's table on the first pass; their figures follow it; a bot that enters
// the table later gets no row; the bot manager removes a row by name, and a bot that leaves the table loses
// its row.
TEST(RoomMenu, BotRowsFromTheFirstPassOfTheTable) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    gx_UIReferences& hud = c.hud(0);
    FakeBots* bots = c.With(0, [&] {
        auto* b = c.runtime(0).CreateGameObject("Bots")->AddComponent<FakeBots>();
        BotStatistics::Register(*b);
        return b;
    });
    bots->Add("Bot A", 1, 0, 10, Team::Delta);
    bots->Add("Bot B", 0, 2, 20, Team::Recon);
    c.With(0, [&] { hud.UpdateScoreboard(); });
    EXPECT_EQ(Rows(c, 0, hud.Team1Panel), (std::vector<std::string>{"Bot A 10"}));
    EXPECT_EQ(Rows(c, 0, hud.Team2Panel), (std::vector<std::string>{"Bot B 20"}));
    bots->table[0]->Score = 40;
    bots->Add("Bot C", 0, 0, 0, Team::Delta);
    c.With(0, [&] { hud.UpdateScoreboard(); });
    EXPECT_EQ(Rows(c, 0, hud.Team1Panel), (std::vector<std::string>{"Bot A 40"}));
    c.With(0, [&] { hud.RemoveUIBot("Bot B"); });
    c.Step();
    EXPECT_EQ(Rows(c, 0, hud.Team2Panel), (std::vector<std::string>{}));
    EXPECT_EQ(hud.cachePlayerScoreboard.size(), 1u);
    for (const Ref<gx_PlayerScoreboardUI>& row : hud.cachePlayerScoreboard)
        EXPECT_FALSE(row->KickButton->activeSelf()) << "no kick for a bot";
    bots->table.erase(bots->table.begin());  // a player took Bot A's seat
    c.With(0, [&] { hud.UpdateScoreboard(); });
    c.Step();
    EXPECT_EQ(Rows(c, 0, hud.Team1Panel), (std::vector<std::string>{}));
    EXPECT_TRUE(hud.cachePlayerScoreboard.empty());
}

// The HUD's labels and notices: left notices upper-cased under their panel and gone after 7 s (a medical kit
// posts its health), the idle warning with two decimals, the spawn protection while it lasts.
TEST(RoomMenu, LabelsAndNotices) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    gx_UIReferences& hud = c.hud(0);
    c.With(0, [&] {
        hud.AddLeftNotifier("+30 Kestrel AR Bullets");
        gx_EventHandler::PickUpEvent(25);
        hud.SetAFKCount(9.876f);
        hud.OnSpawnCount(3);
    });
    c.Step();
    std::vector<std::string> notices;
    for (Transform* t : hud.LeftNotifierPanel->transform().children())
        notices.push_back(t->gameObject().GetComponentInChildren<Text>(true)->text);
    EXPECT_EQ(notices, (std::vector<std::string>{"+30 KESTREL AR BULLETS", "+25 HEALTH"}));
    EXPECT_EQ(hud.AFKText->text, "You are AFK, you will be kicked in: 9.88");
    EXPECT_TRUE(hud.AFKText->gameObject().activeSelf());
    EXPECT_EQ(hud.SpawnProtectionText->text, "SPAWN PROTECTION DISABLE IN: <b>3</b>");
    EXPECT_TRUE(hud.SpawnProtectionText->gameObject().activeSelf());
    c.With(0, [&] { hud.OnSpawnCount(0); });
    EXPECT_FALSE(hud.SpawnProtectionText->gameObject().activeSelf());
    c.StepSeconds(7.1f);
    EXPECT_EQ(hud.LeftNotifierPanel->transform().childCount(), 0);
}

// During play M opens the in-play class buttons and a class tap closes them; the new class waits for the
// next spawn.
TEST(RoomMenu, ClassKeyOpensTheInPlayClassButtons) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    ASSERT_TRUE(Tap(c, 0, kJoinDelta));
    c.Step(5);
    gx_UIReferences& hud = c.hud(0);
    ASSERT_FALSE(hud.ButtonsClassPlay->activeSelf());
    Key(c, 0, KeyCode::M);
    ASSERT_TRUE(hud.ButtonsClassPlay->activeSelf());
    ASSERT_TRUE(Tap(c, 0, "HUD/ClassButtonsPlay/Recon"));
    EXPECT_FALSE(hud.ButtonsClassPlay->activeSelf());
    EXPECT_EQ(c.menu(0).PlayerClass, PlayerClass::Recon);
    EXPECT_FALSE(c.menu(0).m_showbuttons);
    Key(c, 0, KeyCode::M);
    EXPECT_TRUE(hud.ButtonsClassPlay->activeSelf());
    Key(c, 0, KeyCode::M);
    EXPECT_FALSE(hud.ButtonsClassPlay->activeSelf());
}

// The settings panel stores each change at once and hands the look and gun their copies: a field of view of
// 59.9 is 59 in the store and on the menu.
TEST(RoomMenu, SettingsPanelAppliesAndStoresAtOnce) {
    MatchCluster c(1);
    ASSERT_TRUE(c.StartAll(RoomSetup{}));
    c.With(0, [&] {
        c.hud(0).OnGunFovChannge(59.9f);
        c.hud(0).OnSensitivityChannge(7.5f);
        c.menu(0).SetIMV(true);
    });
    EXPECT_EQ(c.menu(0).WeaponCameraFog, 59);
    EXPECT_FLOAT_EQ(c.menu(0).m_sensitive, 7.5f);
    c.With(0, [&] {
        EXPECT_EQ(PlayerPrefs::GetInt(PropertiesKeys::WeaponFov, 0), 59);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PropertiesKeys::Sensitivity, 0), 7.5f);
        EXPECT_EQ(PlayerPrefs::GetInt(PropertiesKeys::InvertMouseVertical, 0), 1);
    });
    // The next set-up (a round reset, the next match) reads them back.
    c.With(0, [&] {
        c.menu(0).imv = false;
        c.hud(0).ResetRound();
    });
    EXPECT_TRUE(c.menu(0).imv);
    EXPECT_TRUE(c.hud(0).IMVToggle->isOn);
    EXPECT_FLOAT_EQ(c.hud(0).FovSlider->value, 59.0f);
}

}  // namespace
}  // namespace kora::test
