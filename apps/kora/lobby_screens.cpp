/*
 * Walks the lobby's screens as coroutines: each step names a control by its path, waits until the
 * driver can use it, then taps, types or picks. Waits go through WaitFor, which also watches for
 * the disconnect panel and the time limit. The first failure text is kept in failure_, and from
 * then on waits return at once and input steps do nothing, so sequences can run on to their next
 * check of failed(). Clients of one process meet through share_->room: the first one hosts or
 * auto-matches, and the rest hold back until that name is filled in.
 */
#include "lobby_screens.h"

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/match_types.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "lobby/lobby.h"
#include "lobby/lobby_types.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/net/network_client.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/toggle.h"

namespace kora {
namespace {

// Must stay above the paths built from it, since constants in one file are initialised in the
// order they are written. The values ending in a slash are prefixes for a control's name; the
// password, ping and disconnect panels sit directly under the canvas, outside this prefix.
const std::string kWindows = "LobbyCanvas/Windows/";
const std::string kNameField = kWindows + "PlayerName/NameField";
const std::string kHostButton = kWindows + "MainMenu/Host";
const std::string kJoinButton = kWindows + "MainMenu/Join";
const std::string kAutoMatchButton = kWindows + "MainMenu/AutoMatch";
const std::string kRegion = kWindows + "MainMenu/Region";
const std::string kHost = kWindows + "Host/";
const std::string kRoomList = kWindows + "Join/RoomList";
const std::string kPasswordPanel = "LobbyCanvas/RoomPassword";
const std::string kMaxPingPanel = "LobbyCanvas/MaxPingMessage";
const std::string kDisconnectPanel = "LobbyCanvas/DisconnectCause";

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// A path that resolves to nothing counts as not shown, and so does an object whose parent is
// inactive.
bool Shown(const LobbyDriver& driver, const std::string& path) {
    const GameObject* go = driver.Resolve(path);
    return go != nullptr && go->activeInHierarchy();
}

// Null means either that the path resolves to nothing or that the object there has no such
// component; callers treat both alike.
template <class T>
T* ControlAt(const LobbyDriver& driver, const std::string& path) {
    GameObject* go = driver.Resolve(path);
    return go != nullptr ? go->GetComponent<T>() : nullptr;
}

}  // namespace

// Keeps the first reason, because later steps may report follow-on failures that would hide the
// cause. The text must not be empty: failed() is judged by it.
void LobbyScreens::Fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
}

// Both halves are needed: the client must be in the service's lobby, and the host button must be
// usable, which tells the main menu from the other windows.
bool LobbyScreens::InMainMenu() const {
    return Client().InLobby() && driver_.CanUse(kHostButton);
}

bool LobbyScreens::LobbyRefused() {
    if (!Shown(driver_, kDisconnectPanel)) return false;
    Fail(Format("{0}: the lobby says \"{1}\"", Who(), driver_.TextOf(kDisconnectPanel + "/Text")));
    return true;
}

// Does nothing when the walk has already failed or the condition already holds. The refusal is
// tested before `done`, so a disconnect panel ends the walk even if the condition is met in the
// same poll. `why` is built at the end, so it describes the control as it is when time runs out.
// Unscaled time keeps the limit independent of the game's time scale.
Sequence LobbyScreens::WaitFor(std::function<bool()> done, float seconds, std::function<std::string()> why) {
    if (failed() || done()) co_return;
    const float start = Time::unscaledTime();
    co_await WaitUntil(
        [&] { return failed() || LobbyRefused() || done() || Time::unscaledTime() - start >= seconds; });
    // Asks `done` once more, so a condition met just as the time ran out still counts. It may
    // therefore run twice in a row and has to bear that.
    if (!failed() && !done()) Fail(why());
}

// The path is taken by value so that it lives in this coroutine's frame, where the waiting lambdas
// refer to it.
Sequence LobbyScreens::Tap(std::string path) {
    co_await WaitFor(
        [&] { return driver_.CanUse(path); }, choices_.controlTimeout,
        [&] { return Format("{0} could not go on in the lobby: {1}", Who(), driver_.Unusable(path)); });
    if (!failed() && !driver_.Tap(path)) Fail(Format("{0}: {1}", Who(), driver_.error()));
}

Sequence LobbyScreens::Type(std::string path, std::string text) {
    co_await WaitFor(
        [&] { return driver_.CanUse(path); }, choices_.controlTimeout,
        [&] { return Format("{0} could not go on in the lobby: {1}", Who(), driver_.Unusable(path)); });
    if (!failed() && !driver_.Type(path, text)) Fail(Format("{0}: {1}", Who(), driver_.error()));
}

// Steps through a selector that has only a next button, comparing its label with `wanted` exactly.
// For choices A, B, C starting at A, a wanted D reads A, B, C, then A again, stops there and
// reports "A, B, C". A selector with a single choice stops after one tap.
Sequence LobbyScreens::Select(std::string row, std::string wanted, std::string what) {
    const std::string label = kHost + row + "Text";
    std::string offered, first;
    for (int taps = 0; !failed(); ++taps) {
        const std::string shown = driver_.TextOf(label);
        if (shown == wanted) co_return;
        // Once round: the selector offers the choices seen so far and no other.
        if (taps == 0)
            first = shown;
        else if (shown == first)
            break;
        offered += (offered.empty() ? "" : ", ") + shown;
        co_await Tap(kHost + row + "Next");
    }
    // Also reached when a tap failed and ended the loop; Fail then keeps the earlier reason.
    Fail(Format("{0}: the lobby offers no {1} \"{2}\" (it offers {3})", Who(), what, wanted, offered));
}

Sequence LobbyScreens::SetToggle(std::string path, bool on) {
    const Toggle* toggle = ControlAt<Toggle>(driver_, path);
    if (toggle == nullptr) {
        Fail(Format("{0}: there is no toggle at {1}", Who(), path));
        co_return;
    }
    // A tap flips the toggle, so it is made only when the state differs; tapping regardless would
    // undo a setting that was already right.
    if (toggle->isOn != on) co_await Tap(path);
}

// Gives the exact label the player limit selector must show, or an empty string after a failure.
// With limits 2, 4, 8 and three clients the scan stops at 4. It takes the first fit in the lobby's
// order, so that is the smallest one only if the list ascends. A limit given in the choices is
// used without checking it against the number of clients.
std::string LobbyScreens::WantedPlayers() {
    int players = choices_.maxPlayers;
    if (players <= 0) {
        // Read, never written: the first of the lobby's limits that seats everyone of this process.
        std::string offered;
        if (const gx_Lobby* lobby = gx_Lobby::Instance()) {
            for (int limit : lobby->maxPlayers) {
                offered += (offered.empty() ? "" : ", ") + std::to_string(limit);
                if (limit >= choices_.clients) {
                    players = limit;
                    break;
                }
            }
        }
        if (players <= 0) {
            Fail(Format("no player limit the lobby offers ({0}) seats {1} players: give --max-players {1}",
                        offered, choices_.clients));
            return {};
        }
    }
    return Format("{0} {1}", players, gx_GameTexts::Players);
}

Sequence LobbyScreens::Walk() {
    co_await Type(kNameField, choices_.name);
    // The wait allows for connecting as well as for the control, 15 seconds with the defaults.
    co_await WaitFor([this] { return InMainMenu(); }, choices_.connectTimeout + choices_.controlTimeout,
                     [this] {
                         return Format("{0} did not reach the main menu: {1}", Who(),
                                       driver_.Unusable(kHostButton));
                     });
    if (!choices_.region.empty()) co_await PickRegion();
    // Class 0 is a valid choice; a negative value means none.
    if (choices_.playerClass >= 0 && !failed()) co_await PickClass();
    if (failed()) co_return;
    if (choices_.autoMatch) {
        co_await AutoMatch();
    } else if (choices_.index == 0) {
        co_await Host();
    } else {
        // The others join the room the first player entered, once it is there.
        co_await WaitFor([this] { return !share_->room.empty(); }, choices_.joinTimeout * 2,
                         [this] { return Format("{0} waited in vain for the first player's room", Who()); });
        if (!failed()) co_await JoinFromList(share_->room);
    }
}

// The class window's button of the class stores it for the next match; the chosen class's own button is not
// interactable, so a class already stored is left as it is.
Sequence LobbyScreens::PickClass() {
    co_await Tap(kWindows + "MainMenu/Classes");
    const std::string button = Format("{0}Classes/Class{1}", kWindows, choices_.playerClass);
    // Skips the tap only when the button is unusable and the stored class is already the wanted
    // one. If another class is stored, Tap waits for the button and fails with the reason it
    // stayed unusable.
    if (driver_.CanUse(button) ||
        static_cast<int>(PlayerProperties::GetSavePlayerClass()) != choices_.playerClass)
        co_await Tap(button);
    co_await Tap(kWindows + "Classes/Back");
    co_await WaitFor([this] { return InMainMenu(); }, choices_.controlTimeout,
                     [this] { return Format("{0} did not come back from the class window", Who()); });
}

Sequence LobbyScreens::PickRegion() {
    const auto code = RegionCodes::FromToken(choices_.region);
    if (!code) {
        Fail(Format("\"{0}\" is not a region", choices_.region));
        co_return;
    }
    const int index = RegionCodes::ToDropdown(*code);
    const Dropdown* dropdown = ControlAt<Dropdown>(driver_, kRegion);
    // Already on the wanted region, so nothing would change and there is no reconnect to wait for.
    // A missing dropdown falls through to the wait below, which reports it.
    if (dropdown != nullptr && dropdown->value == index) co_return;
    co_await WaitFor(
        [this] { return driver_.CanUse(kRegion); }, choices_.controlTimeout,
        [this] { return Format("{0} could not go on in the lobby: {1}", Who(), driver_.Unusable(kRegion)); });
    if (failed()) co_return;
    if (!driver_.Pick(kRegion, index)) {
        Fail(Format("{0}: {1}", Who(), driver_.error()));
        co_return;
    }
    // The lobby stores the region once it connects there, then shows the main menu again.
    co_await WaitFor(
        [this] {
            // The stored region is compared with the requested token itself, not with the
            // dropdown's index.
            return PlayerPrefs::GetString(PropertiesKeys::PreferredRegion, "") == choices_.region &&
                   InMainMenu();
        },
        choices_.connectTimeout + choices_.controlTimeout,
        [this] { return Format("{0} did not get into the region {1}", Who(), choices_.region); });
}

Sequence LobbyScreens::Host() {
    gx_GameData* data = gx_GameData::Instance();
    std::string mapName = choices_.map;
    // The selector shows display names, so the scene name is translated first; a scene not in the
    // list keeps its own name, and Select then decides whether the lobby offers it.
    if (data != nullptr)
        for (const SceneInfo& scene : data->AllScenes)
            if (scene.RealSceneName == choices_.map) mapName = scene.ShowName;
    // A mode name that matches none of the four leaves team mode TDM in place.
    GameMode mode = GameMode::TDM;
    for (GameMode m : {GameMode::TDM, GameMode::FFA, GameMode::CTF, GameMode::DM})
        if (NameOf(m) == choices_.mode) mode = m;
    int seconds = choices_.roundTime;
    if (seconds <= 0) {
        const gx_Lobby* lobby = gx_Lobby::Instance();
        seconds = lobby != nullptr && !lobby->RoomTime.empty() ? lobby->RoomTime.front() : 600;
    }
    const std::string ping =
        choices_.pingLimit == 0 ? std::string(gx_GameTexts::NoLimit) : Format("{0} ms", choices_.pingLimit);
    // Worked out before the host window opens. If it fails, the steps below fall through without
    // input until the check of failed().
    const std::string players = WantedPlayers();

    co_await Tap(kHostButton);
    co_await Type(kHost + "RoomName", choices_.room);
    if (!choices_.password.empty()) co_await Type(kHost + "Password", choices_.password);
    co_await Select("MaxPlayers", players, "player limit");
    // The label counts whole minutes: 600 seconds asks for "10 Minutes", and the division drops a
    // remainder, so 90 asks for "1 Minutes".
    co_await Select("RoundTime", std::to_string(seconds / 60) + " Minutes", "round time");
    if (choices_.maxKills > 0)
        co_await Select("MaxKills", Format("{0} Kills", choices_.maxKills), "kill limit");
    co_await Select("MaxPing", ping, "ping limit");
    // Has to come before the bots toggle, whose presence depends on the mode selected here.
    co_await Select("GameMode", PlayerProperties::GetName(mode), "game mode");
    co_await Select("Map", mapName, "map");
    co_await SetToggle(kHost + "AutoTeam", choices_.autoTeam);
    co_await SetToggle(kHost + "FriendlyFire", choices_.friendlyFire);
    co_await SetToggle(kHost + "PerRounds", choices_.rounds);
    // The toggle shows only for the modes that take bots.
    if (choices_.bots) co_await SetToggle(kHost + "WithBots", true);
    if (failed()) co_return;
    // Cleared before the tap, because the answer arrives through OnCreateRoomFailed and a code
    // left from earlier would end the wait at once.
    createFailed_ = net::ReturnCode::Ok;
    co_await Tap(kHost + "Create");
    co_await WaitFor([this] { return Client().InRoom() || createFailed_ != net::ReturnCode::Ok; },
                     choices_.joinTimeout,
                     [this] { return Format("{0} pressed create and got no room", Who()); });
    // Being in the room settles it; past this line a failure code has been received.
    if (failed() || Client().InRoom()) co_return;
    if (createFailed_ != net::ReturnCode::RoomExists) {
        Fail(Format("the room \"{0}\" could not be created: {1}", choices_.room,
                    net::ReturnCodeText(createFailed_)));
        co_return;
    }
    // Another run got there first: play in its room.
    Debug::Log(Format("{0}: the room {1} is there already; joining it", Who(), choices_.room));
    co_await JoinFromList(choices_.room, " (it is there but closed or hidden: give another --room)");
}

// Starts by waiting for the main menu, since Host also comes here after a refused creation.
Sequence LobbyScreens::JoinFromList(std::string room, std::string missing) {
    co_await WaitFor([this] { return InMainMenu(); }, choices_.controlTimeout,
                     [this] {
                         return Format("{0} could not go on in the lobby: {1}", Who(),
                                       driver_.Unusable(kHostButton));
                     });
    co_await Tap(kJoinButton);
    // Rows are matched by the escaped name, while the failure texts quote the plain one.
    const std::string shown = RichText::Escape(room);
    std::string row;
    co_await WaitFor(
        [&] {
            // Each poll searches again and rewrites `row`, so the path follows the list as it
            // changes. Index 2 gives a path ending in "RoomList/[2]"; a negative index leaves it
            // empty and the wait goes on.
            const int n = driver_.FindRow(kRoomList, "RoomName", shown);
            row = n < 0 ? std::string() : kRoomList + "/[" + std::to_string(n) + "]";
            return !row.empty();
        },
        choices_.joinTimeout,
        [&] {
            return Format("{0} did not find the room \"{1}\" in the room list{2}", Who(), room, missing);
        });
    if (failed()) co_return;
    co_await Tap(row + "/JoinButton");
    if (failed()) co_return;
    if (Shown(driver_, kMaxPingPanel)) {
        Fail(Format("{0} may not join \"{1}\": its ping limit is below the ping ({2} ms)", Who(), room,
                    Client().GetPing()));
        co_return;
    }
    if (Shown(driver_, kPasswordPanel)) {
        co_await Type(kPasswordPanel + "/PasswordField", choices_.password);
        // Only this exact text is recognised as a refusal; otherwise the wait for the room below
        // decides.
        if (!failed() && driver_.TextOf(kPasswordPanel + "/Log") == "Wrong room password") {
            Fail(Format("{0} could not join \"{1}\": the lobby says \"Wrong room password\"", Who(), room));
            co_return;
        }
    }
    co_await WaitFor([] { return Client().InRoom(); }, choices_.joinTimeout,
                     [&] { return Format("{0} pressed join on \"{1}\" and got no room", Who(), room); });
}

Sequence LobbyScreens::AutoMatch() {
    if (choices_.index > 0) {
        // After the first player, so the others find its room instead of opening rooms of their own.
        co_await WaitFor([this] { return !share_->room.empty(); }, choices_.joinTimeout * 2,
                         [this] { return Format("{0} waited in vain for the first player's room", Who()); });
    }
    co_await Tap(kAutoMatchButton);
    co_await WaitFor([] { return Client().InRoom(); }, choices_.joinTimeout + 3.0f,
                     [this] { return Format("{0} pressed auto-match and got no room", Who()); });
    // The first player accepts whatever room it gets. The others must land in that same room,
    // since being in some room is not enough for the clients to play together.
    if (failed() || choices_.index == 0 || Client().RoomName() == share_->room) co_return;
    Fail(
        Format("auto-match put {0} in the room \"{1}\", not in \"{2}\" with the first player (a room of the "
               "lobby's random player limit may be full: give --max-players {3})",
               Who(), Client().RoomName(), share_->room, choices_.clients));
}

}  // namespace kora
