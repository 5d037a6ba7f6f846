#pragma once
// The decision maker of one bot: a small state machine that moves the navigation agent, picks and drops
// targets, seeks cover, strafes, crouches, turns towards its target and asks the bot weapon to fire.
//
// Decided on the master only (bots are room objects the master owns): it steers, chooses targets and fires.
// Other copies follow the streamed position, rotation and velocity; their navigation agent is off and never
// steers. A new master takes over the copies it holds (TakeOver).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "match/bots_stats.h"
#include "platform/engine/ray.h"
#include "platform/media/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/net/message_info.h"
#include "platform/net/observed.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_hit.h"
#include "player/aim_team.h"

namespace kora {

class gx_AIAnimation;
class gx_AICoverPoint;
class gx_AICovertPointManager;
class gx_AIMananger;
class gx_AIShooterHealth;
class gx_AIShooterWeapon;
class gx_RoundTime;

enum class AIAgentState : int32_t {
    Idle = 0,
    Patroling = 1,
    Following = 2,
    Covering = 3,
    Looking = 4,
    Searching = 5
};
enum class FireReason : int32_t { Normal = 0, OnMove = 1, Forced = 2 };

class gx_AIShooterAgent : public gx_ManagedBehaviour, public net::IObserved, public AimTeam {
  public:
    GX_MANAGED_TICKS(gx_AIShooterAgent)

    Ref<Transform> Target;
    AIAgentState AgentState = AIAgentState::Idle;
    Team AITeam = Team::None;
    bool GetRandomTargetOnStart = true;
    float FollowRange = 10;
    float LookRange = 25;
    float PatrolRadius = 20;
    float LosseRange = 50;
    float RotationLerp = 6;
    int ObstaclesLayer = ~0;
    bool DebugStates = false;
    float UpdatePlayerEach = 5;
    std::vector<Ref<Transform>> PlayersInRoom;
    Ref<Transform> AimTarget;
    Vector3 correctPlayerPos;
    Quaternion correctPlayerRot = Quaternion::identity;
    Ref<Animator> Anim;
    Vector3 finalPosition;
    float lastPathTime = 0;
    float defaultSpeed = 0;
    Ref<gx_AIAnimation> AIAnim;
    float stepTime = 0;
    Vector3 vel;
    Ref<gx_AICovertPointManager> CoverManager;
    Ref<gx_AIMananger> AIManager;
    Ref<gx_AICoverPoint> CoverPoint;
    bool ForceCoverFire = false;
    float CoverTime = 0;
    bool lookToDirection = false;
    Vector3 LastHitDirection;
    int SwitchCoverTimes = 0;
    float lookTime = 0;
    bool strafing = false;
    bool randomOnStartTake = false;
    float strafingTime = 0;
    Vector3 strafingPosition;
    bool AllOrNothing = false;
    Ref<gx_RoundTime> TimeManager;
    Ref<gx_AIShooterWeapon> AIWeapon;
    Ref<gx_AIShooterHealth> AIHealth;
    // The floating name tag's object (shown to team-mates in two-team modes).
    Ref<GameObject> DrawName;
    GameMode m_GameMode = GameMode::FFA;
    float time = 0;
    float delta = 0;
    float nextEnemysCheck = 0;
    std::shared_ptr<BotsStats> BotStat;
    std::vector<int32_t> DebugPath;
    RaycastHit obsRay;

    NavMeshAgent* Agent() const { return agent_.get(); }
    bool death() const { return death_; }
    void SetDeath(bool dead) { death_ = dead; }
    bool personal() const { return personal_; }
    void SetPersonal(bool p) { personal_ = p; }
    bool playerInFront() const { return playerInFront_; }
    bool ObstacleBetweenTarget() const { return obstacleBetweenTarget_; }
    const std::string& AIName() const { return aiName_; }
    // Also renames the bot's object.
    void SetAIName(const std::string& name);
    Vector3 TargetPosition() const;
    float TargetDistance() const;
    Transform* GetNearestPlayer() const;
    float Speed() const;
    void SetSpeed(float speed);
    bool CanCover(float seconds) const { return time - CoverTime >= seconds; }
    bool decides() const;

    void Init();
    // The new master's copy starts deciding: its navigation agent steers from where the copy stands.
    void TakeOver();
    void CheckTargets();
    void KillTheTarget(Transform* t);
    void OnGetHit(Vector3 position);
    void SetCrouch(bool crouch);
    // Steps of the state machine, public for the tests that drive them one by one.
    void TargetControl();
    void OnTargetInSight(bool overrideCover);
    void Follow();
    void Look();
    bool Cover(bool overridePoint, bool toTarget);
    void SwitchCover();
    void RandomPatrol(bool precision);
    void SearchTarget();
    void UpdateList();
    void FrontAndObstacleTests();
    void Covering();

    std::optional<Team> TeamOfBody() const override { return AITeam; }
    void OnSerializeView(net::NetStream& stream, const net::MessageInfo& info) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnSlowUpdate() override;

    void SyncTargetAI(int viewID, const net::MessageInfo& info);
    void ResetTarget(const net::MessageInfo& info);
    void DestroyRpc(Vector3 direction, const net::MessageInfo& info);

  private:
    void Trail(int code);
    void LookAtPoint(Vector3 p);
    void TurnToHitDirection();
    void HeadFor(Vector3 p);
    void Fire(FireReason reason);
    void GetTarget(Transform* t);
    void CloserEnemyCheck();
    void FootSteps();
    void ShowNameTag();
    void AdoptRecord(const std::shared_ptr<BotsStats>& record);
    void SendResetTarget(bool includeSelf);
    bool pathComplete() const;
    int viewId() const;

    Ref<NavMeshAgent> agent_;
    bool death_ = false;
    bool personal_ = false;
    bool playerInFront_ = false;
    bool obstacleBetweenTarget_ = false;
    bool subscribed_ = false;
    std::string aiName_;
};

}  // namespace kora
