/*
 * Collects the game's wording as compile-time constants, plus one helper that joins two of them
 * with a weapon name. The entries are plain views of string literals: nothing is formatted here,
 * so a caller of an entry with placeholders must supply as many values as it has numbers. Some
 * entries also carry markup tags, which show up as raw text in a label that doesn't interpret
 * them.
 */
#pragma once
// Every text the game composes for the player. English only; placeholders {0}, {1}, {2} are filled by the
// user of the entry (string_format.h).

#include <array>
#include <string>
#include <string_view>

namespace kora {

// Used without an instance. Static constexpr members are implicitly inline, so this header can be
// included in many source files without a separate definition, and the views stay valid for the
// whole run because literals are never freed.
struct gx_GameTexts {
    static constexpr std::string_view Players = "Players";
    static constexpr std::string_view TDM = "Team Death Match";
    static constexpr std::string_view FFA = "Free For All";
    static constexpr std::string_view CTF = "Capture The Flag";
    static constexpr std::string_view SND = "Search And Destroy";
    static constexpr std::string_view CP = "Cover Point";
    static constexpr std::string_view GR = "Gun Race";
    static constexpr std::string_view LSM = "Last Man Standing";
    static constexpr std::string_view PickUpMedicalKit = "Pick up medical kit";
    static constexpr std::string_view PickUpAmmoKit = "Pick up Ammo";
    // {0} stands inside the colour tags, so only the inserted name is tinted. Markup within the
    // inserted value would be interpreted along with it.
    static constexpr std::string_view PickUpWeapon = "Press [E] for pick up <color=#70ABFF>{0}</color>";
    static constexpr std::string_view PickUpWeaponEquipped =
        "<color=#70ABFF>{0}</color> is already equipped.";
    // The inserted value sits within two nested tags, which close in reverse order: colour first,
    // then size. Keep that order when editing, or the tags overlap.
    static constexpr std::string_view PlayerStart = "PLAYER STAR:\n<size=14><color=black>{0}</color></size>";
    static constexpr std::string_view Killed = "Killed";
    // Has no trailing space, and neither has Killed: KillLineWeapon adds the space together with
    // the bracket.
    static constexpr std::string_view HeadShot = "HeadShot!";
    static constexpr std::string_view JoinedInMatch = "Joined in the match";
    static constexpr std::string_view LeftOfMatch = "Left of match";
    static constexpr std::string_view CommittedSuicide = "Has committed suicide";
    static constexpr std::string_view DeathByFall = "Death by Fall";
    static constexpr std::string_view KilledEnemy = "Killed Enemy";
    static constexpr std::string_view HeatShotBonus = "HeadShot Bonus";
    // The trailing space is part of the text, so a name can be appended directly.
    static constexpr std::string_view JoinIn = "Join in ";
    // Needs three values, in the order {0}, {1}, {2}: "Ana", 3 and 10 give "Ana | 3/10" on the
    // second line.
    static constexpr std::string_view GRPlayerWinning =
        "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>";
    static constexpr std::string_view NoLimit = "No Limit";
    static constexpr std::string_view Spectating = "Spectating";
    static constexpr std::string_view KillingInAction = "KILLED IN ACTION";
    static constexpr std::string_view ServerMesagge = "[Server]";
    // Spells out its own "[Server]" prefix instead of using ServerMesagge, so a change to one must
    // be repeated in the other.
    static constexpr std::string_view OpenChatStart = "[Server]: Press 'T' or 'Y' for open chat box";
    static constexpr std::string_view NoOneWonName = "No One";
    static constexpr std::string_view AFKWarning = "You are AFK, you will be kicked in: {0}";
    static constexpr std::string_view FinalOneMatch = "Return to Menu";
    static constexpr std::string_view FinalRounds = "Next Round in";
    static constexpr std::string_view FinalWinner = "Won this round!";
    static constexpr std::string_view NoRoomsCreated = "THERE ARE NOT ROOMS CREATED YET, CREATE ONE TO PLAY.";
    static constexpr std::string_view Spectators = "<b>{0}</b> SPECTATORS";
    // Two values whose order matters: 2 and 4 read "2 OF 4", and swapping them still formats
    // without complaint.
    static constexpr std::string_view WaitingPlayers = "WAITING FOR PLAYERS <b>{0} OF {1}</b>";
    static constexpr std::string_view RespawnIn = "RESPAWN IN: {0}";
    static constexpr std::string_view LoadingLocalContent = "LOADING LOCAL GAME CONTENT...";
    static constexpr std::string_view ConnectingToGameServer = "CONNECTING TO SERVER...";
    // Only the cause is filled in; the line breaks are part of the literal, so the label needs
    // room for at least three lines.
    static constexpr std::string_view DisconnectCause =
        "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: {0}";
    static constexpr std::string_view CaptureTheFlag = "Has capture Flag";
    static constexpr std::string_view ObtainedFlag = "Obtained at the {0} flag";
    static constexpr std::string_view CoverPointTime = "COVER POINT IN: <b>{0}</b>";
    static constexpr std::string_view FireTypeAuto = "AUTO";
    static constexpr std::string_view FireTypeSemi = "SEMI";
    static constexpr std::string_view FireTypeSingle = "SINGLE";
    // Valid indexes are 0 to 2, and operator[] makes no bounds check, so a stored setting has to
    // be within that range before it is used here. Reordering the entries changes which text an
    // index shows.
    static constexpr std::array<std::string_view, 3> AntiStropicOptions = {"Disable", "Enable",
                                                                           "Force Enable"};
    static constexpr std::string_view RoomsCreated = "<b>ROOMS CREATED:</b> {0}";
    static constexpr std::string_view PlayersOnline = "<b>PLAYERS ONLINE:</b> {0}";
    static constexpr std::string_view PlayersPlaying = "<b>PLAYERS PLAYING:</b> {0}";
    static constexpr std::string_view PlayersInLobby = "<b>PLAYERS IN CHAT:</b> {0}";
    static constexpr std::string_view KickConfirmation = "{0} HAS BEEN KICKED!";
    static constexpr std::string_view KickFailed = "{0} HAS NOT BEEN KICKED!";
    static constexpr std::string_view VoteBy = "VOTE BY: {0}";
    // The quotes are in the text already, so pass the bare name.
    static constexpr std::string_view KickQuestion = "KICK '{0}'?";
    static constexpr std::string_view YouVote = "YOU VOTE {0}";
    static constexpr std::string_view Kills = "Kills";
    static constexpr std::string_view Deaths = "Deaths";
    static constexpr std::string_view Score = "Score";
    static constexpr std::string_view TimePlayed = "Time Played";
    // The plus sign is fixed text: pass 100 to get "Win Match: +100", without a sign of its own.
    static constexpr std::string_view WinMatch = "Win Match: +{0}";
    static constexpr std::string_view TotalScore = "Total Score";
    // The name pool of bots, in this order.
    static constexpr std::array<std::string_view, 87> RandomNames = {
        "John",    "William", "Michael", "Jason",   "Aaron",    "Angie",   "Benjamin", "Cody",
        "Dany",    "Gao",     "Jacob",   "Jeese",   "Katherin", "Lee",     "Massimo",  "Oliver",
        "Pride",   "Sarah",   "Thomas",  "Tuan",    "Johnson",  "Tamo",    "Patick",   "Derek",
        "Felix",   "Harry",   "Ian",     "Jani",    "Petroske", "Kyler",   "Marco",    "Rosa",
        "Santos",  "Astrid",  "Elvis",   "Mueller", "Ryan",     "Komatsu", "Vladimir", "Yank",
        "Albert",  "Maxwell", "Daria",   "Ethan",   "Jake",     "Holm",    "Tobiass",  "Karen",
        "David",   "Moly",    "Charlie", "Bruno",   "Dayanara", "Blanca",  "Juan",     "Jose",
        "Sthepen", "Tim",     "Xuan",    "Alex",    "Jenskin",  "Boris",   "Morrison", "Blaga",
        "Umer",    "Eva",     "Grace",   "Park",    "Jesper",   "Kim",     "Karl",     "Knut",
        "Rusell",  "Elmer",   "Ricardo", "Bertha",  "Ferris",   "Mateo",   "Ronaldo",  "Amy",
        "Ariana",  "Marlene", "Alfred",  "Andy",    "Calvin",   "Ron",     "Bill"};
};

// The middle of a kill line: "Killed [weapon]", or "HeadShot! [weapon]" for a head shot.
inline std::string KillLineWeapon(bool headShot, std::string_view weapon) {
    // Copies the chosen constant into an owned string, since a view can't be appended to. With
    // true and "Rifle" the steps give "HeadShot!", "HeadShot! [", "HeadShot! [Rifle" and
    // "HeadShot! [Rifle]". An empty weapon name still leaves the brackets, as in "Killed []".
    std::string text(headShot ? gx_GameTexts::HeadShot : gx_GameTexts::Killed);
    text += " [";
    text += weapon;
    text += ']';
    return text;
}

}  // namespace kora
