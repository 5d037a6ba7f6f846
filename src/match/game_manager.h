#pragma once
// The core of a match scene on every client: spawns the local player at its team's spawn points, keeps the
// registry of the other actors, holds the match state that the master client decides, runs the
// wait-for-players gate and reacts to the room's players, the master switch and a lost connection.
//
// Lives on the match object with the round timer, the room settings and the room menu; the object's view
// delivers "RPCMatchState" and "RPCSyncGame" here and "RpcStartTime" to the round timer.
#include <string_view>
#include <vector>

#include "core/network_helper.h"
#include "match/scene_actors.h"
#include "platform/media/camera.h"
#include "platform/net/callbacks.h"
#include "platform/net/message_info.h"
#include "platform/net/net_view.h"

namespace kora {

class gx_SpawnPoint;

class gx_GameManager : public gx_NetworkHelper,
                       public net::IInRoomCallbacks,
                       public net::IConnectionCallbacks {
  public:
    // Match-wide values of this client, reset when the match scene starts.
    struct Statics {
        int m_view = -1;       // view id of the local player's object (written by its damage handling)
        bool isAlive = false;  // the local player is alive
        int SuicideCount = 0;  // suicides in this match
        bool Joined = false;   // the local player has spawned at least once in this match
    };
    static Statics& Shared();
    static gx_GameManager* Instance();

    int Headshots = 0;
    Ref<GameObject> OurPlayer;
    Ref<Camera> m_RoomCamera;  // overview camera shown while the local player has no object
    bool DrawSpawnPoints = true;
    std::vector<Ref<Transform>> AllSpawnPoints;
    std::vector<Ref<Transform>> ReconSpawnPoint;
    std::vector<Ref<Transform>> DeltaSpawnPoint;
    int currentReconSpawnPoint = 0;  // shared by Recon and the whole list
    int currentDeltaSpawnPoint = 0;
    bool EnterInGamePlay = false;
    bool GameFinish = false;  // the round is over: spawning is refused
    std::vector<SceneActors> OthersActorsInScene;
    SceneActors LocalActor;
    MatchState GameMatchState = MatchState::Starting;
    Team LocalPlayerTeam = Team::None;
    int WaitingPlayersAmount = 1;
    float StartPlayTime = 0;
    Ref<Camera> cameraRender;

    float PlayedTime() const;
    Transform* GetAnSpawnPoint();
    bool isEnterinGamePlay() const { return EnterInGamePlay; }
    Camera* CameraRendered() const;
    void SetCameraRendered(Camera* camera);

    void SpawnPlayer(Team t_team);
    void SpawnPlayerIfAlreadyInstanced();
    void DestroyPlayer(bool ActiveCamera);
    bool WaitForPlayers(int MinPlayers);
    void SetGameState(MatchState state);
    void RegisterSpawnPoint(gx_SpawnPoint& point);
    Transform* GetAnTeamSpawnPoint(Team team, bool sequencial);
    Transform* FindActor(int ViewID);
    Transform* FindActor(const net::Player& player);
    SceneActors* FindActor(std::string_view actorName);
    void CheckPlayersInMatch();

    // Remote calls; only the master client's are taken.
    void RPCMatchState(MatchState state, const net::MessageInfo& info);
    void RPCSyncGame(MatchState state, const net::MessageInfo& info);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationQuit() override;

    void OnPlayerEnteredRoom(net::Player newPlayer) override;
    void OnPlayerLeftRoom(net::Player otherPlayer) override;
    void OnPlayerPropertiesUpdate(net::Player target, const net::ValueTable& changedProps) override;
    void OnMasterClientSwitched(net::Player newMasterClient) override;
    void OnDisconnected(net::DisconnectCause cause) override;

  private:
    // False when nothing was spawned (no spawn point for the team, no template).
    bool SpawnPlayerModel(Team team);
    bool GetSpawn(const std::vector<Ref<Transform>>& list, Vector3& position, Quaternion& rotation);
    void RemoteActorsChange(Ref<Transform> actor, bool spawning, bool isRealPlayer);
    void ShowRoomCamera(bool show);
    void ShowWaitingText(int required);
    net::NetView* View() const;

    bool registered_ = false;
};

}  // namespace kora
