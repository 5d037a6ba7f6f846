#pragma once
// One headless player's way through the MainMenu screens, as a thumb would take it: type the nickname,
// pick the region, then either set up and create the room (the first player), join it from the room list
// (the others, typing its password), or press auto-match. Everything goes through the LobbyDriver; the lobby
// itself then moves into the room's map.
//
// A control that stays hidden, covered or non-interactable for `controlTimeout`, a selector that never shows
// the wanted choice, a room that never appears in the list, a refused password or join: the walk fails with
// a sentence naming the control or the room.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/sequence.h"
#include "platform/net/protocol.h"
#include "support/lobby_driver.h"

namespace kora {

// What the players of one process share: the room the first of them entered.
struct LobbyShare {
    std::string room;
};

struct LobbyChoices {
    std::string name;    // the nickname to type
    int index = 0;       // 0 sets up the room
    int clients = 1;     // players of the process
    std::string region;  // empty: keep the stored one
    bool autoMatch = false;
    std::string room;      // the room to create or join
    std::string password;  // empty: an open room
    std::string mode = "TDM";
    std::string map = "Harbor";
    int maxPlayers = 0;  // 0: the lobby's first player limit that seats `clients`
    int roundTime = 0;   // 0: the lobby's first round time
    int maxKills = 0;    // 0: the lobby's first kill limit
    int pingLimit = 1000;
    bool autoTeam = false, friendlyFire = false, rounds = false;
    bool bots = false;     // the host switches on the with-bots toggle (TDM and FFA rooms)
    int playerClass = -1;  // the class picked in the main menu's class window (a PlayerClass value); -1 none
    float controlTimeout = 10.0f;  // seconds a control may stay unusable
    float connectTimeout = 5.0f;   // the client's, for the wait for the main menu
    float joinTimeout = 10.0f;     // seconds to find, create or enter the room
};

class LobbyScreens {
  public:
    LobbyScreens(LobbyDriver& driver, LobbyChoices choices, std::shared_ptr<LobbyShare> share)
        : driver_(driver), choices_(std::move(choices)), share_(std::move(share)) {}

    // Runs until the client is in a room (the lobby then loads the map) or the walk failed.
    Sequence Walk();
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Told by the job, which hears the service's answers.
    void OnCreateRoomFailed(net::ReturnCode code) { createFailed_ = code; }
    void Fail(std::string why);

  private:
    Sequence WaitFor(std::function<bool()> done, float seconds, std::function<std::string()> why);
    Sequence Tap(std::string path);
    Sequence Type(std::string path, std::string text);
    Sequence Select(std::string row, std::string wanted, std::string what);
    Sequence SetToggle(std::string path, bool on);
    Sequence PickRegion();
    Sequence PickClass();
    Sequence Host();
    // `missing` is added to the failure when the room is not in the list.
    Sequence JoinFromList(std::string room, std::string missing = {});
    Sequence AutoMatch();
    bool InMainMenu() const;
    bool LobbyRefused();  // the disconnect panel is up: fails the walk with its text
    std::string WantedPlayers();
    std::string Who() const { return choices_.name; }

    LobbyDriver& driver_;
    LobbyChoices choices_;
    std::shared_ptr<LobbyShare> share_;
    std::string failure_;
    net::ReturnCode createFailed_ = net::ReturnCode::Ok;
};

}  // namespace kora
