/*
 * Runs a match scene on one client: it spawns the local player, records the other actors and
 * follows the match state. State changes start on the master in SetGameState, travel as
 * RPCMatchState and are stored by the receiving handler; a newcomer gets the current state through
 * RPCSyncGame. WaitForPlayers can hold the match in Waiting, and team property updates then lead
 * to CheckPlayersInMatch, which starts it. Spawn points have to be registered before SpawnPlayer,
 * or the room camera stays on. OurPlayer and LocalActor describe the local body, while
 * OthersActorsInScene holds the rest.
 */
#include "match/game_manager.h"

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/properties_keys.h"
#include "core/rpc_sender.h"
#include "match/match_instance.h"
#include "match/room_menu.h"
#include "match/round_time.h"
#include "match/spawn_point.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"

namespace kora {

KORA_COMPONENT(gx_GameManager) {
    d.Field("m_RoomCamera", &gx_GameManager::m_RoomCamera);
    d.Field("DrawSpawnPoints", &gx_GameManager::DrawSpawnPoints);
    d.Field("WaitingPlayersAmount", &gx_GameManager::WaitingPlayersAmount);
}
// The remote calls are sent by these names as strings, so renaming a handler means changing the
// matching view->RPC call too.
KORA_RPC(gx_GameManager, RPCMatchState);
KORA_RPC(gx_GameManager, RPCSyncGame);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

bool IsMaster() {
    return Client().IsMasterClient();
}

}  // namespace

// The values live in a runtime service and not in this component, so they outlast the scene's
// manager. That is why Awake has to reset them.
gx_GameManager::Statics& gx_GameManager::Shared() {
    return Runtime::Get().Service<Statics>();
}

gx_GameManager* gx_GameManager::Instance() {
    return FindMatchInstance<gx_GameManager>();
}

// Seconds since StartPlayTime, which Awake sets and the first successful spawn sets again. Time
// spent before that spawn is therefore not counted, and later respawns do not restart it.
float gx_GameManager::PlayedTime() const {
    return Time::time() - StartPlayTime;
}

void gx_GameManager::Awake() {
    if (!isConnected()) return;
    // OnDisconnected switches the queue off, so a connected match scene has to switch it on again
    // to receive messages.
    Client().SetMessageQueueRunning(true);
    Shared() = Statics{};  // a new match: nothing of the previous scene's local player carries over
    StartPlayTime = Time::time();
    LocalActor.isRealPlayer = true;
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->ShowCrosshair(false);
}

void gx_GameManager::OnEnable() {
    // The flag keeps registration and removal paired, so this object is not added as a callback
    // target twice.
    if (!registered_) {
        Client().AddCallbackTarget(this);
        registered_ = true;
    }
    // The handler captures this and is filed under this as its owner; OnDisable removes it by that
    // owner, so it is not called on a disabled manager.
    gx_EventHandler::RemoteActorsChange().Add(this, [this](Ref<Transform> actor, bool spawning, bool real) {
        RemoteActorsChange(actor, spawning, real);
    });
    gx_EventHandler::OnRoundEnd().Add(this, [] {});
}

void gx_GameManager::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
    if (registered_) {
        Client().RemoveCallbackTarget(this);
        registered_ = false;
    }
}

void gx_GameManager::OnApplicationQuit() {
    Client().Disconnect();
}

net::NetView* gx_GameManager::View() const {
    return GetComponent<net::NetView>();
}

// --- spawning -------------------------------------------------------------------------------------------

void gx_GameManager::SpawnPlayer(Team t_team) {
    // Checked before anything is destroyed or published, so a spectator's request changes nothing.
    if (gx_RoomMenu* menu = gx_RoomMenu::Instance(); menu != nullptr && menu->SpectatorMode) return;
    // The old body goes first, so a respawn or team change does not leave two. This also precedes
    // the GameFinish check: a call after the round has ended removes the body and shows the room
    // camera.
    if (GameObject* old = OurPlayer.get()) {
        Client().Destroy(old);
        OurPlayer.reset();
    }
    if (GameFinish) {
        ShowRoomCamera(true);
        return;
    }
    // Set before the body is created and kept even if spawning fails. The same key is what
    // OnPlayerPropertiesUpdate looks for when it rechecks the waiting gate.
    Client().LocalPlayer().SetCustomProperties(
        {{std::string(PropertiesKeys::TeamKey), std::string(NameOf(t_team))}});
    LocalPlayerTeam = t_team;
    if (!SpawnPlayerModel(t_team)) {
        ShowRoomCamera(true);  // nothing to look through otherwise
        return;
    }
    ShowRoomCamera(false);
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->FinalFade(false, false, 0);
    Cursor::SetLockState(CursorLockMode::Locked);
    Statics& s = Shared();
    // Joined must be tested before it is set below: only the first spawn of the match restarts the
    // played time.
    if (!s.Joined) StartPlayTime = Time::time();
    s.Joined = true;
}

void gx_GameManager::SpawnPlayerIfAlreadyInstanced() {
    // Respawns on the current team, but does nothing for a player who has no body yet.
    if (OurPlayer) SpawnPlayer(LocalPlayerTeam);
}

void gx_GameManager::DestroyPlayer(bool ActiveCamera) {
    if (GameObject* old = OurPlayer.get()) {
        Client().Destroy(old);
        OurPlayer.reset();
    }
    // With ActiveCamera false the room camera is left as it is, so the caller has to provide a
    // view.
    if (ActiveCamera) ShowRoomCamera(true);
}

bool gx_GameManager::SpawnPlayerModel(Team team) {
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return false;
    // These defaults serve teams other than Delta and Recon: the whole spawn list and Player1.
    // Recon changes only the list, while Delta changes both list and model.
    const std::vector<Ref<Transform>>* list = &AllSpawnPoints;
    const TemplateRef* model = &data->Player1;
    if (team == Team::Delta) {
        list = &DeltaSpawnPoint;
        model = &data->Player2;
    } else if (team == Team::Recon) {
        list = &ReconSpawnPoint;
    }
    Vector3 position;
    Quaternion rotation;
    // A place is found before the network object is created, so a failure here leaves no body
    // behind.
    if (!GetSpawn(*list, position, rotation)) {
        Debug::LogError(
            Format("No spawn point for team {0} on this map: nothing is spawned, the overview camera stays",
                   NameOf(team)));
        return false;
    }
    GameObject* player = Client().Instantiate(model->name, position, rotation, 0);
    if (player == nullptr) return false;
    // OurPlayer and LocalActor are filled in before PlayerLocalSpawnEvent, so its handlers can
    // already find the new body through this manager.
    OurPlayer = player;
    LocalActor.Actor = &player->transform();
    LocalActor.ActorView = player->GetComponent<net::NetView>();
    EnterInGamePlay = true;
    gx_EventHandler::PlayerLocalSpawnEvent();
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->ShowCrosshair(true);
    return true;
}

bool gx_GameManager::GetSpawn(const std::vector<Ref<Transform>>& list, Vector3& position,
                              Quaternion& rotation) {
    if (list.empty()) return false;
    // Relies on the integer Range leaving out its upper bound: with 4 points the index runs from 0
    // to 3.
    Transform* point = list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].get();
    // The lists hold handles, so a picked point may be gone by now. That counts as a failed spawn,
    // just like an empty list.
    if (point == nullptr) return false;
    float space = 3.0f;
    if (auto* marker = point->gameObject().GetComponent<gx_SpawnPoint>()) space = marker->SpawnSpace;
    // Only x and z of the random offset are used, and the height is a fixed 0.55 above the point.
    // With a space of 3, a random (0.5, 0.8, -0.2) moves the position by (1.5, 0.55, -0.6).
    const Vector3 offset = Random::insideUnitSphere() * space;
    position = point->position() + Vector3(offset.x, 0.55f, offset.z);
    rotation = point->rotation();
    return true;
}

void gx_GameManager::ShowRoomCamera(bool show) {
    if (Camera* camera = m_RoomCamera.get()) camera->gameObject().SetActive(show);
}

void gx_GameManager::RegisterSpawnPoint(gx_SpawnPoint& point) {
    Ref<Transform> t(&point.transform());
    // A team point goes into its team's list and the whole list; a point of another team value
    // goes into the whole list only.
    if (point.m_Team == Team::Delta) DeltaSpawnPoint.push_back(t);
    if (point.m_Team == Team::Recon) ReconSpawnPoint.push_back(t);
    AllSpawnPoints.push_back(t);
}

Transform* gx_GameManager::GetAnSpawnPoint() {
    if (AllSpawnPoints.empty()) return nullptr;
    return AllSpawnPoints[static_cast<size_t>(Random::Range(0, static_cast<int>(AllSpawnPoints.size())))]
        .get();
}

// Picks at random, or in turn when sequencial is true. Teams other than Recon and Delta use the
// whole list, and an empty list gives null.
Transform* gx_GameManager::GetAnTeamSpawnPoint(Team team, bool sequencial) {
    std::vector<Ref<Transform>>& list =
        team == Team::Recon ? ReconSpawnPoint : (team == Team::Delta ? DeltaSpawnPoint : AllSpawnPoints);
    if (list.empty()) return nullptr;
    const int count = static_cast<int>(list.size());
    if (!sequencial) return list[static_cast<size_t>(Random::Range(0, count))].get();
    int& cursor = team == Team::Delta ? currentDeltaSpawnPoint : currentReconSpawnPoint;
    // Advances before reading: from 0, three points are handed out as 1, 2, 0. The modulo also
    // brings the cursor back into range when Recon and the whole list share it but differ in
    // length: 7 with 3 points becomes 2.
    cursor = (cursor + 1) % count;
    return list[static_cast<size_t>(cursor)].get();
}

// --- cameras --------------------------------------------------------------------------------------------

Camera* gx_GameManager::CameraRendered() const {
    if (Camera* c = cameraRender.get()) return c;
    return Camera::current();
}

void gx_GameManager::SetCameraRendered(Camera* camera) {
    Camera* stored = cameraRender.get();
    // The stored camera gives way when it is gone or inactive, or when the new one has a greater
    // depth. At equal depth the stored one stays, and null can replace only a missing or inactive
    // camera.
    if (stored == nullptr || !stored->isActiveAndEnabled() ||
        (camera != nullptr && camera->depth > stored->depth))
        cameraRender = camera;
}

// --- match state ----------------------------------------------------------------------------------------

void gx_GameManager::SetGameState(MatchState state) {
    // Other clients may call this freely; it does nothing for them.
    if (!IsMaster()) return;
    // GameMatchState is not written here. The master, too, takes the new value in RPCMatchState,
    // so code after this call should not count on it having changed.
    if (net::NetView* view = View()) view->RPC("RPCMatchState", net::RpcTarget::All, state);
}

void gx_GameManager::RPCMatchState(MatchState state, const net::MessageInfo& info) {
    // State from a sender that fails the master check is dropped, which keeps one authority over
    // the match.
    if (!RpcSender::IsMaster(info, "RPCMatchState")) return;
    GameMatchState = state;
}

void gx_GameManager::RPCSyncGame(MatchState state, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "RPCSyncGame")) return;
    Debug::Log(std::string("Game sync by master, match state: ") + std::string(NameOf(state)));
    GameMatchState = state;
    // A client that has just joined starts its round clock once it knows the state; the master is
    // skipped.
    if (!IsMaster())
        if (gx_RoundTime* clock = gx_RoundTime::Instance()) clock->Init();
}

// --- actors ---------------------------------------------------------------------------------------------

void gx_GameManager::RemoteActorsChange(Ref<Transform> actor, bool spawning, bool isRealPlayer) {
    Transform* t = actor.get();
    // The record is looked up by the object's name, so the event has to arrive while the object
    // still exists, for a despawn as well.
    if (t == nullptr) return;
    const std::string& name = t->gameObject().name();
    for (SceneActors& record : OthersActorsInScene) {
        // One record per name: a respawned actor gets its new handles in the old record and not a
        // second entry. isRealPlayer keeps the value from the first spawn.
        if (record.Name != name) continue;
        if (spawning) {
            record.Actor = actor;
            record.ActorView = t->gameObject().GetComponent<net::NetView>();
            record.isAlive = true;
        } else {
            // The record stays in the list after a death, so being listed does not mean being
            // alive.
            record.isAlive = false;
        }
        return;
    }
    if (!spawning) return;
    SceneActors record;
    record.Name = name;
    record.Actor = actor;
    record.ActorView = t->gameObject().GetComponent<net::NetView>();
    record.isRealPlayer = isRealPlayer;
    record.isAlive = true;
    OthersActorsInScene.push_back(std::move(record));
}

// Searches the other actors first and the local player last. Records whose view is gone are passed
// over, and null means no match.
Transform* gx_GameManager::FindActor(int ViewID) {
    for (SceneActors& record : OthersActorsInScene) {
        net::NetView* view = record.ActorView.get();
        if (view != nullptr && view->ViewID() == ViewID) return record.Actor.get();
    }
    net::NetView* local = LocalActor.ActorView.get();
    if (local != nullptr && local->ViewID() == ViewID) return LocalActor.Actor.get();
    return nullptr;
}

Transform* gx_GameManager::FindActor(const net::Player& player) {
    for (SceneActors& record : OthersActorsInScene) {
        // Bots are room objects the master owns: never the master's own body.
        if (!record.isRealPlayer) continue;
        net::NetView* view = record.ActorView.get();
        if (view != nullptr && view->OwnerActorNr() == player.ActorNumber()) return record.Actor.get();
    }
    net::NetView* local = LocalActor.ActorView.get();
    if (local != nullptr && local->OwnerActorNr() == player.ActorNumber()) return LocalActor.Actor.get();
    return nullptr;
}

// The result points into OthersActorsInScene or at LocalActor. Do not keep it: adding a new actor
// can move the vector's elements. Others match by object name, the local player by nickname.
SceneActors* gx_GameManager::FindActor(std::string_view actorName) {
    for (SceneActors& record : OthersActorsInScene) {
        if (!record.ActorView) continue;
        Transform* actor = record.Actor.get();
        if (actor != nullptr && actor->gameObject().name() == actorName) return &record;
    }
    net::NetView* local = LocalActor.ActorView.get();
    if (local != nullptr && local->Owner().NickName() == actorName) return &LocalActor;
    return nullptr;
}

// --- waiting gate ---------------------------------------------------------------------------------------

bool gx_GameManager::WaitForPlayers(int MinPlayers) {
    // Returns true while the match has to wait. Team modes need a player on both sides as well as
    // the minimum: with MinPlayers 2 and three players all on Delta, the gate stays closed. A
    // missing room menu counts as empty teams.
    bool closed = Client().PlayerCount() < MinPlayers;
    if (!closed && GetGameMode() != GameMode::FFA) {
        gx_RoomMenu* menu = gx_RoomMenu::Instance();
        const int delta = menu != nullptr ? menu->GetPlayerInDeltaCount() : 0;
        const int recon = menu != nullptr ? menu->GetPlayerInReconCount() : 0;
        closed = delta <= 0 || recon <= 0;
    }
    if (!closed) return false;
    // Kept on every client that calls this, since CheckPlayersInMatch compares the player count
    // with it later, while the state change below is the master's alone.
    WaitingPlayersAmount = MinPlayers;
    SetGameState(MatchState::Waiting);
    return true;
}

void gx_GameManager::ShowWaitingText(int required) {
    if (gx_UIReferences* hud = gx_UIReferences::Instance())
        hud->SetWaitingPlayersText(Format(gx_GameTexts::WaitingPlayers, Client().PlayerCount(), required),
                                   true);
}

void gx_GameManager::CheckPlayersInMatch() {
    gx_RoundTime* clock = gx_RoundTime::Instance();
    // Once the clock is initialized the match is under way, and the gate has nothing left to
    // decide.
    if (clock != nullptr && clock->Initialized) return;
    if (GameMatchState != MatchState::Waiting) return;
    const bool enough = Client().PlayerCount() >= WaitingPlayersAmount;
    bool start = false;
    if (GetGameMode() == GameMode::FFA) {
        start = enough;
        if (!enough) ShowWaitingText(2);
    } else {
        gx_RoomMenu* menu = gx_RoomMenu::Instance();
        const bool balanced =
            menu != nullptr && menu->GetPlayerInDeltaCount() > 0 && menu->GetPlayerInReconCount() > 0;
        // Enough players on one side alone do not start a team match; that case gets its own text
        // below.
        start = enough && balanced;
        if (enough && !balanced) {
            if (gx_UIReferences* hud = gx_UIReferences::Instance())
                hud->SetWaitingPlayersText("Waiting for balance team players", true);
        } else if (!enough) {
            ShowWaitingText(2);
        }
    }
    if (!start) return;
    // Each client evaluates the gate for its own waiting text, but only the master starts the
    // clock. The call is buffered so that players who join later receive it too.
    if (IsMaster()) {
        if (clock != nullptr) clock->GetTime(true);
        if (net::NetView* view = View()) view->RPC("RpcStartTime", net::RpcTarget::AllBuffered, 3);
    }
    // Moving on from Waiting closes this gate: once the state has arrived, the check at the top
    // ends further calls.
    SetGameState(MatchState::Starting);
}

// --- room callbacks -------------------------------------------------------------------------------------

void gx_GameManager::OnPlayerEnteredRoom(net::Player newPlayer) {
    Debug::Log("Player connected: " + newPlayer.NickName());
    // Earlier state changes went to those present at the time, so the master sends the newcomer
    // the current one directly.
    if (IsMaster())
        if (net::NetView* view = View()) view->RPC("RPCSyncGame", newPlayer, GameMatchState);
}

void gx_GameManager::OnPlayerLeftRoom(net::Player otherPlayer) {
    Debug::Log("Player disconnected: " + otherPlayer.NickName());
}

void gx_GameManager::OnPlayerPropertiesUpdate(net::Player, const net::ValueTable& changedProps) {
    auto it = changedProps.find(std::string(PropertiesKeys::TeamKey));
    // Other property changes, such as kills or score, do not affect the gate.
    if (it == changedProps.end()) return;
    const std::string* team = it->second.As<std::string>();
    // Choosing a real team can complete the gate. A reset to "None" or a value that is not a
    // string cannot, so it only refreshes the waiting text.
    if (team != nullptr && *team != "None") {
        CheckPlayersInMatch();
    } else if (GameMatchState == MatchState::Waiting) {
        ShowWaitingText(WaitingPlayersAmount);
    }
}

void gx_GameManager::OnMasterClientSwitched(net::Player newMasterClient) {
    // Master duties continue on the new master from its own state; nothing is handed over.
    Debug::Log("The old masterclient left, we have a new masterclient: " + newMasterClient.NickName());
}

void gx_GameManager::OnDisconnected(net::DisconnectCause cause) {
    Debug::Log(std::string("Clean up a bit after server quit, cause: ") + net::DisconnectCauseName(cause));
    // Stops message handling while the scene is being left; Awake turns it on again in the next
    // connected match.
    Client().SetMessageQueueRunning(false);
    if (gx_GameData* data = gx_GameData::Instance()) SceneManager::LoadScene(data->OnDisconnectScene);
}

}  // namespace kora
