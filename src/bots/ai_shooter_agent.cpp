/*
 * Drives one bot: the master, or a machine outside any room, chooses a target, steers the nav
 * agent and fires, while other clients glide towards the streamed pose. OnSlowUpdate finds, swaps
 * or tests the target against PlayersInRoom, which UpdateList refills on a timer started by Init.
 * OnUpdate then moves the state machine each frame, through Covering in that state and
 * TargetControl in the others. Both passes share Target, AgentState, CoverTime and the cached time
 * and delta. Name and team come from the statistics record with the bot's view ID, and target
 * changes and death travel as RPCs accepted from the master.
 */
#include "bots/ai_shooter_agent.h"

#include <algorithm>
#include <cmath>

#include "bots/ai_animation.h"
#include "bots/ai_cover_point.h"
#include "bots/ai_covert_point_manager.h"
#include "bots/ai_mananger.h"
#include "bots/ai_shooter_health.h"
#include "bots/ai_shooter_weapon.h"
#include "core/event_handler.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "match/game_manager.h"
#include "match/round_time.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/media/animator.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/net/net_stream.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/physics.h"

namespace kora {

KORA_COMPONENT(gx_AIShooterAgent) {
    d.Field("GetRandomTargetOnStart", &gx_AIShooterAgent::GetRandomTargetOnStart);
    d.Field("FollowRange", &gx_AIShooterAgent::FollowRange);
    d.Field("LookRange", &gx_AIShooterAgent::LookRange);
    d.Field("PatrolRadius", &gx_AIShooterAgent::PatrolRadius);
    d.Field("LosseRange", &gx_AIShooterAgent::LosseRange);
    d.Field("RotationLerp", &gx_AIShooterAgent::RotationLerp);
    d.Field("ObstaclesLayer", &gx_AIShooterAgent::ObstaclesLayer);
    d.Field("DebugStates", &gx_AIShooterAgent::DebugStates);
    d.Field("UpdatePlayerEach", &gx_AIShooterAgent::UpdatePlayerEach);
    d.Field("AimTarget", &gx_AIShooterAgent::AimTarget);
    d.Field("DrawName", &gx_AIShooterAgent::DrawName);
}
// The RPC senders and the RpcSender checks spell these method names as strings, so a rename has to
// change both.
KORA_RPC(gx_AIShooterAgent, SyncTargetAI);
KORA_RPC(gx_AIShooterAgent, ResetTarget);
KORA_RPC(gx_AIShooterAgent, DestroyRpc);

namespace {

// Replaces whatever speed a caller asks for while the animator's Crouch flag is set; see SetSpeed.
constexpr float kCrouchSpeed = 2.0f;
constexpr size_t kTrailLength = 24;
constexpr int kWalkable = 1;

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// An object whose destruction has been requested can still be reached through its reference, so a
// null test alone would let the bot go on chasing it.
bool Gone(const Ref<Transform>& t) {
    return t.get() == nullptr || t->gameObject().destroyRequested();
}

// Death is read from the root object's name, so code that renames a root must keep the "(die)"
// mark for as long as the target should be ignored.
bool MarkedDead(Transform& t) {
    return t.root().gameObject().name().find("(die)") != std::string::npos;
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------------------------

void gx_AIShooterAgent::Awake() {
    gx_ManagedBehaviour::Awake();
    agent_ = GetComponentInChildren<NavMeshAgent>(true);
    AIAnim = GetComponentInChildren<gx_AIAnimation>(true);
    Anim = GetComponentInChildren<Animator>(true);
    AIHealth = GetComponent<gx_AIShooterHealth>();
    AIWeapon = GetComponent<gx_AIShooterWeapon>();
    if (NavMeshAgent* a = agent_.get()) {
        // Read before SetSpeed first changes the agent, because this value is what the bot returns
        // to after crouching, looking or running for cover.
        defaultSpeed = a->speed;
        // Only the deciding copy steers; the others follow the stream.
        if (!decides()) a->SetEnabled(false);
    }
    obstacleBetweenTarget_ = false;
    CoverManager = FindObjectOfType<gx_AICovertPointManager>();
    if (gx_AICovertPointManager* covers = CoverManager.get())
        AIManager = covers->GetComponent<gx_AIMananger>();
    if (!AIManager) AIManager = gx_AIMananger::Instance();
    TimeManager = gx_RoundTime::Instance();
    m_GameMode = GetGameMode();
    // Seeds the stream goal with the current pose, so that a following copy stays in place until
    // the first packet instead of sliding towards a default position.
    correctPlayerPos = transform().localPosition();
    correctPlayerRot = transform().rotation();
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this, [this](net::Player p) {
        // The entering player learns the bot's health from the master.
        if (!Client().IsMasterClient() || p.ActorNumber() == Client().LocalActorNr()) return;
        net::NetView* view = networkView();
        gx_AIShooterHealth* health = AIHealth.get();
        if (view != nullptr && health != nullptr) view->RPC("RpcSync", p, health->Health);
    });
    gx_AIMananger::OnBotStatUpdate().Add(this, [this](const std::shared_ptr<BotsStats>& record) {
        if (record && record->ViewID == viewId()) AdoptRecord(record);
    });
}

void gx_AIShooterAgent::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] { ShowNameTag(); });
    gx_AIMananger::OnMaterStatsReceived().Add(this,
                                              [this](const std::vector<std::shared_ptr<BotsStats>>& table) {
                                                  for (const auto& record : table)
                                                      if (record->ViewID == viewId()) {
                                                          // BotStat gets its own copy of a record from a
                                                          // received table, whereas the single-record event
                                                          // above hands over the shared object itself.
                                                          AdoptRecord(std::make_shared<BotsStats>(*record));
                                                          return;
                                                      }
                                              });
    subscribed_ = true;
}

void gx_AIShooterAgent::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    if (!subscribed_) return;
    // The handlers capture this, so they must be gone before the object is; a handler left behind
    // would run on a destroyed bot.
    gx_EventHandler::RemoveOwner(this);
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_AIMananger::OnBotStatUpdate().RemoveOwner(this);
    gx_AIMananger::OnMaterStatsReceived().RemoveOwner(this);
    subscribed_ = false;
}

void gx_AIShooterAgent::OnDestroy() {
    gx_ManagedBehaviour::OnDestroy();
    // Counterpart of the call in AdoptRecord: true announces the actor with its name and team,
    // false withdraws it.
    gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&transform()), false, false);
}

void gx_AIShooterAgent::Init() {
    // TakeOver calls Init again, and without the cancel a second timer could run beside the first.
    // The interval has a floor of 0.1 s, so an UpdatePlayerEach of 0 gives ten refreshes a second
    // rather than a zero period.
    CancelInvoke("UpdateList");
    InvokeRepeating("UpdateList", 0.0f, std::max(UpdatePlayerEach, 0.1f), [this] { UpdateList(); });
    ShowNameTag();
}

// Turns a following copy into the deciding one. Awake left its nav agent disabled and HeadFor
// ignores a disabled agent, so it is enabled first and then warped to where the stream has brought
// the transform. A dead bot keeps its agent off.
void gx_AIShooterAgent::TakeOver() {
    if (NavMeshAgent* a = agent_.get(); a != nullptr && !death_) {
        a->SetEnabled(true);
        a->Warp(transform().position());
    }
    Init();
}

// Name and team are set before the actor change is raised and the tag refreshed, since ShowNameTag
// compares AITeam with the local player's team.
void gx_AIShooterAgent::AdoptRecord(const std::shared_ptr<BotsStats>& record) {
    BotStat = record;
    SetAIName(record->Name);
    AITeam = record->Team;
    gx_EventHandler::OnRemoteActorChange(Ref<Transform>(&transform()), true, false);
    ShowNameTag();
}

void gx_AIShooterAgent::ShowNameTag() {
    GameObject* tag = DrawName.get();
    if (tag == nullptr) return;
    gx_GameManager* gm = gx_GameManager::Instance();
    // The tag is for living teammates: it stays hidden in FFA, before the local player has spawned
    // and after the bot's death.
    const bool show = m_GameMode != GameMode::FFA && gm != nullptr && gm->OurPlayer && !death_ &&
                      AITeam == gm->LocalPlayerTeam;
    tag->SetActive(show);
}

void gx_AIShooterAgent::SetAIName(const std::string& name) {
    aiName_ = name;
    gameObject().SetName(name);
}

// Outside a room there is no master to wait for, so the bot decides for itself. The result can
// change during a match, which is why callers ask each time instead of storing it.
bool gx_AIShooterAgent::decides() const {
    return !Client().InRoom() || Client().IsMasterClient();
}

int gx_AIShooterAgent::viewId() const {
    const net::NetView* view = GetComponent<net::NetView>();
    return view != nullptr ? view->ViewID() : 0;
}

// --- derived values -------------------------------------------------------------------------------------

Vector3 gx_AIShooterAgent::TargetPosition() const {
    // Falls back in steps: the target, then in team modes the nearest listed enemy, then a point 3
    // units ahead when none qualifies. Otherwise it yields the zero vector, which RandomPatrol
    // makes up for in FFA by adding the bot's own position.
    if (const Transform* t = Target.get()) return t->position();
    if (m_GameMode != GameMode::FFA && !PlayersInRoom.empty()) {
        if (const Transform* nearest = GetNearestPlayer()) return nearest->position();
        return transform().position() + transform().forward() * 3.0f;
    }
    return Vector3();
}

float gx_AIShooterAgent::TargetDistance() const {
    return Vector3::Distance(transform().position(), TargetPosition());
}

Transform* gx_AIShooterAgent::GetNearestPlayer() const {
    Transform* best = nullptr;
    // Also the search limit: an enemy 1000 units away or farther is not found, and the result is
    // null if nobody is closer.
    float bestDistance = 1000;
    for (const Ref<Transform>& r : PlayersInRoom) {
        if (Gone(r)) continue;
        const float d = Vector3::Distance(transform().position(), r->position());
        if (d < bestDistance) {
            bestDistance = d;
            best = r.get();
        }
    }
    return best;
}

float gx_AIShooterAgent::Speed() const {
    const NavMeshAgent* a = agent_.get();
    return a != nullptr ? a->speed : 0.0f;
}

void gx_AIShooterAgent::SetSpeed(float speed) {
    NavMeshAgent* a = agent_.get();
    if (a == nullptr) return;
    const Animator* anim = Anim.get();
    // The crouch flag beats the argument: SetSpeed(6) on a crouching bot gives 2. Callers that
    // want full speed must therefore clear the crouch first.
    a->speed = anim != nullptr && anim->GetBool("Crouch") ? kCrouchSpeed : speed;
}

bool gx_AIShooterAgent::pathComplete() const {
    const NavMeshAgent* a = agent_.get();
    return a != nullptr && a->pathStatus() == NavMeshPathStatus::PathComplete;
}

// --- frames ---------------------------------------------------------------------------------------------

void gx_AIShooterAgent::OnUpdate() {
    // Stored ahead of every early return, because the slow update and the helpers use these
    // members instead of asking the clock again.
    time = Time::time();
    delta = Time::deltaTime();
    if (death_) return;
    if (!decides()) {
        // Covers a share of the remaining gap each frame: at 0.02 s per frame that is 0.14, so a
        // gap of 1 unit shrinks to 0.86 and then to about 0.74.
        transform().SetLocalPosition(Vector3::Lerp(transform().localPosition(), correctPlayerPos, delta * 7));
        transform().SetRotation(Quaternion::Lerp(transform().rotation(), correctPlayerRot, delta * 7));
        return;
    }
    NavMeshAgent* a = agent_.get();
    if (a != nullptr) vel = a->velocity();
    if (gx_RoundTime* clock = TimeManager.get(); clock != nullptr && clock->isFinish) {
        if (a != nullptr) a->SetIsStopped(true);
        return;
    }
    // Clearing a vanished target here lets the state methods below dereference it; the next slow
    // update then looks for a new one.
    if (Gone(Target)) Target = Ref<Transform>();
    if (!Target) return;
    if (AgentState == AIAgentState::Covering) {
        Covering();
    } else {
        TargetControl();
    }
}

// Picks the behaviour by distance, testing the loss range first, then the follow range, then the
// look range. Between LookRange and LosseRange the bot also asks for a different cover point.
void gx_AIShooterAgent::TargetControl() {
    const float d = Vector3::Distance(transform().position(), Target ? Target->position() : TargetPosition());
    if (d >= LosseRange) {
        // A bot that is already chasing or searching, or that once found no cover (personal_),
        // keeps its target and patrols around it. Any other bot gives the target up on all
        // clients.
        if (AgentState == AIAgentState::Following || AgentState == AIAgentState::Searching || personal_) {
            RandomPatrol(true);
            Trail(7);
        } else {
            SendResetTarget(true);
            RandomPatrol(false);
            AgentState = AIAgentState::Patroling;
            Trail(8);
        }
        SetSpeed(defaultSpeed);
        gx_AIShooterWeapon* weapon = AIWeapon.get();
        if (Animator* anim = Anim.get(); anim != nullptr && (weapon == nullptr || !weapon->isFiring))
            anim->SetInteger("UpperState", 4);
    } else if (d <= FollowRange) {
        Follow();
    } else if (d < LookRange) {
        OnTargetInSight(false);
    } else {
        OnTargetInSight(true);
    }
}

void gx_AIShooterAgent::Covering() {
    const float d = TargetDistance();
    // Seconds since Cover last succeeded, since each success stamps CoverTime anew. The branches
    // are tried in order and the first match wins, so a target in range and in front is fired at
    // however long the bot has been in cover.
    const float c = time - CoverTime;
    if (d <= LookRange && playerInFront_) {
        if (strafing) {
            AgentState = AIAgentState::Covering;
            HeadFor(strafingPosition);
            Trail(19);
        } else {
            AgentState = AIAgentState::Following;
            HeadFor(TargetPosition());
            Trail(1);
        }
        Fire(FireReason::Normal);
    } else if (d > LosseRange && c >= 7) {
        AgentState = AIAgentState::Searching;
        SetCrouch(false);
        Fire(FireReason::OnMove);
        Trail(2);
    } else if (ForceCoverFire && !obstacleBetweenTarget_) {
        Fire(FireReason::Forced);
        if (c >= 10) SwitchCover();
        Trail(3);
    } else if (d >= 7 && c >= 10) {
        SwitchCover();
        Fire(FireReason::OnMove);
        Trail(4);
    } else if (playerInFront_) {
        Fire(FireReason::Normal);
        Trail(5);
    } else {
        Fire(FireReason::Forced);
        Look();
        SetCrouch(false);
        Trail(6);
    }
    // Runs after the branches so that a low cover point has the last word on the stance, even when
    // a branch has just made the bot stand up.
    if (pathComplete())
        if (const gx_AICoverPoint* point = CoverPoint.get(); point != nullptr && point->Crouch)
            SetCrouch(true);
    if (lookToDirection) {
        TurnToHitDirection();
    } else {
        LookAtPoint(TargetPosition());
    }
}

void gx_AIShooterAgent::OnTargetInSight(bool overrideCover) {
    const int health = AIHealth ? AIHealth->Health : 100;
    // Taken before Cover is called below, because a successful Cover resets CoverTime and the 17
    // second test would then see 0.
    const float c = time - CoverTime;
    // A healthy bot that is not yet following holds its cover or watches the target. One at 50
    // health or less, or already following, goes on to the cover and strafing steps.
    if (AgentState != AIAgentState::Following && health > 50) {
        if (AgentState == AIAgentState::Covering) {
            if (c < 5 || TargetDistance() < 7) {
                Trail(14);
            } else {
                Cover(true, false);
                Trail(13);
            }
        } else {
            Look();
            Trail(15);
        }
        return;
    }
    const bool covered = Cover(overrideCover, false);
    if (!covered || c >= 17 || AllOrNothing) {
        Follow();
        AgentState = AIAgentState::Following;
        Trail(11);
        return;
    }
    if (Target) Fire(FireReason::OnMove);
    if (!strafing) {
        // Counts only the time spent in this step, not wall time. At 5 seconds strafing starts,
        // and the delayed call ends it 4 seconds later and restarts the count.
        strafingTime += delta;
        if (strafingTime >= 5) {
            strafing = true;
            Invoke("ResetStrafing", 4.0f, [this] {
                strafing = false;
                strafingTime = 0;
            });
        }
        SetCrouch(true);
        Trail(12);
        return;
    }
    // A positive count means this strafe has no point yet. Zeroing it afterwards keeps one point
    // for the whole strafe instead of drawing a new one each pass.
    if (strafingTime > 0) {
        // A point beside the bot, k of -3..2 steps along its right axis, on the walkable surface.
        const int k = Random::Range(-3, 3);
        const Vector3 side = transform().position() + transform().right() * static_cast<float>(k);
        NavMeshHit hit;
        strafingPosition =
            NavMesh::SamplePosition(side, hit, 2.0f, kWalkable) ? hit.position : transform().position();
        strafingTime = 0;
    }
    HeadFor(strafingPosition);
    SetCrouch(false);
    Trail(18);
}

void gx_AIShooterAgent::Follow() {
    NavMeshAgent* a = agent_.get();
    if (a != nullptr) a->stoppingDistance = 3;
    lookToDirection = false;
    SetCrouch(false);
    SetSpeed(defaultSpeed);
    HeadFor(TargetPosition());
    // Within 3 units, the same figure as the stopping distance, the bot has arrived: it takes
    // cover near the target or, failing that, stands and watches it.
    if (a != nullptr && a->remainingDistance() <= 3) {
        if (Cover(false, true)) {
            AgentState = AIAgentState::Covering;
        } else {
            Look();
        }
        Fire(FireReason::Forced);
        Trail(20);
        return;
    }
    AgentState = AIAgentState::Following;
    Fire(FireReason::Normal);
}

void gx_AIShooterAgent::Look() {
    if (AgentState != AIAgentState::Covering) {
        // Watching adds up over calls: after 5 seconds the bot goes over to Following and the
        // count starts again. A covering bot skips this, so looking never takes it out of cover.
        if (lookTime >= 5) {
            lookTime = 0;
            AgentState = AIAgentState::Following;
            return;
        }
        AgentState = AIAgentState::Looking;
        lookTime += delta;
    }
    LookAtPoint(TargetPosition());
    Fire(FireReason::Normal);
    SetCrouch(playerInFront_);
    SetSpeed(playerInFront_ ? defaultSpeed : 5.5f);
    lookToDirection = false;
}

// Returns true when the bot is on its way to a cover point, having set Covering and restarted
// CoverTime. With toTarget the point is sought near the target instead of near the bot.
bool gx_AIShooterAgent::Cover(bool overridePoint, bool toTarget) {
    gx_AICovertPointManager* covers = CoverManager.get();
    NavMeshAgent* a = agent_.get();
    const Transform* reference = toTarget && Target ? Target.get() : &transform();
    if (covers != nullptr) {
        if (!overridePoint) {
            CoverPoint = covers->GetCloseCover(reference->position());
        } else if (pathComplete()) {
            CoverPoint = covers->GetCloseCover(reference->position(), CoverPoint.get());
        }
    }
    if (gx_AICoverPoint* point = CoverPoint.get()) {
        if (a != nullptr) a->stoppingDistance = 0.1f;
        SetSpeed(playerInFront_ ? defaultSpeed : 6.0f);
        HeadFor(point->transform().position());
        AgentState = AIAgentState::Covering;
        CoverTime = time;
        Fire(FireReason::OnMove);
        return true;
    }
    if (!Target) {
        // An empty registry has nothing to force: the bot stays where it is.
        if (covers != nullptr) CoverPoint = covers->GetCloseCoverForced(transform().position());
        if (gx_AICoverPoint* point = CoverPoint.get()) HeadFor(point->transform().position());
        SetSpeed(defaultSpeed);
        return false;
    }
    HeadFor(Target->position());
    SetSpeed(playerInFront_ ? defaultSpeed : 7.0f);
    AgentState = AIAgentState::Searching;
    // From now on TargetControl treats a target beyond the loss range as one to search for, not
    // one to drop.
    personal_ = true;
    return false;
}

void gx_AIShooterAgent::SwitchCover() {
    if (!pathComplete()) return;
    // Four changes of cover are allowed, at counts 0 to 3. The next call resets the count and
    // charges the target, and AllOrNothing makes OnTargetInSight choose following over cover from
    // then on.
    if (SwitchCoverTimes < 4) {
        Cover(true, true);
        ++SwitchCoverTimes;
        return;
    }
    AgentState = AIAgentState::Following;
    HeadFor(TargetPosition());
    SwitchCoverTimes = 0;
    AllOrNothing = true;
}

void gx_AIShooterAgent::TurnToHitDirection() {
    // The zero vector stands for no recorded hit, so there is nothing to turn to.
    if (LastHitDirection == Vector3()) return;
    Vector3 direction = TargetPosition() - LastHitDirection;
    if (direction == Vector3()) direction = transform().forward() * 10.0f;
    LookAtPoint(transform().position() + direction);
    SetCrouch(playerInFront_);
    SetSpeed(playerInFront_ ? defaultSpeed : 8.0f);
}

// Chooses a wander point and heads there. Without precision the bot patrols within PatrolRadius;
// with it, it looks or searches within 8 units, depending on whether the target position is inside
// LookRange.
void gx_AIShooterAgent::RandomPatrol(bool precision) {
    if (death_) return;
    float radius = PatrolRadius;
    if (!precision) {
        AgentState = AIAgentState::Patroling;
        ForceCoverFire = false;
        Trail(22);
    } else if (TargetDistance() < LookRange) {
        if (!Target)
            if (Transform* nearest = GetNearestPlayer()) Target = Ref<Transform>(nearest);
        AgentState = AIAgentState::Looking;
        radius = 8;
        Trail(23);
    } else {
        AgentState = AIAgentState::Searching;
        radius = 8;
        Trail(16);
    }
    lookToDirection = false;
    if (gx_AIShooterWeapon* weapon = AIWeapon.get()) weapon->isFiring = false;
    NavMeshAgent* a = agent_.get();
    // Keeps a path that is still useful, so that repeated calls do not make the bot change
    // direction every time.
    if (a != nullptr && a->hasPath() && TargetDistance() > 5.2f && time - lastPathTime <= 7) {
        Trail(17);
        return;
    }
    // Draws 0 to 19, so 18 and 19 send the bot to a cover point within 20 units about one time in
    // ten, if there is one.
    const int r = Random::Range(0, 20);
    Vector3 point = TargetPosition() + Random::insideUnitSphere() * radius;
    if (r >= 18)
        if (gx_AICovertPointManager* covers = CoverManager.get())
            if (gx_AICoverPoint* cover = covers->GetCoverOnRadius(transform().position(), 20))
                point = cover->transform().position();
    if (m_GameMode == GameMode::FFA && !Target) point += transform().position();
    NavMeshHit hit;
    finalPosition =
        NavMesh::SamplePosition(point, hit, radius, kWalkable) ? hit.position : transform().position();
    // The stamp may lie up to 4 seconds ahead, which spreads out the repaths: at time 100 with a
    // draw of 4 it is 104, and the 7 second limit keeps the path until 111.
    lastPathTime = time + static_cast<float>(Random::Range(0, 5));
    SetSpeed(Random::Range(0, 5) == 3 ? 4.0f : 6.0f);
    SetCrouch(false);
    HeadFor(finalPosition);
}

void gx_AIShooterAgent::OnSlowUpdate() {
    if (death_ || !decides()) return;
    if (gx_RoundTime* clock = TimeManager.get(); clock != nullptr && clock->isFinish) return;
    if (Gone(Target)) Target = Ref<Transform>();
    if (!Target) {
        // Searching comes first so that the patrol below already sees a target found in this pass.
        SearchTarget();
        RandomPatrol(m_GameMode == GameMode::TDM);
    } else {
        CloserEnemyCheck();
        FrontAndObstacleTests();
    }
    FootSteps();
}

void gx_AIShooterAgent::SearchTarget() {
    for (const Ref<Transform>& r : PlayersInRoom) {
        if (Gone(r)) continue;
        const float d = Vector3::Distance(transform().position(), r->position());
        if (d >= LookRange || MarkedDead(*r)) continue;
        if (m_GameMode != GameMode::FFA) {
            const auto* bot = r->root().gameObject().GetComponent<gx_AIShooterAgent>();
            if (bot == nullptr || bot->AITeam == AITeam) continue;
        }
        // The loop does not stop at a match, so the last enemy in the list that qualifies remains
        // the target, not the nearest.
        GetTarget(r.get());
    }
    if (decides() && GetRandomTargetOnStart && !PlayersInRoom.empty() && !randomOnStartTake) {
        const Ref<Transform>& pick =
            PlayersInRoom[static_cast<size_t>(Random::Range(0, static_cast<int>(PlayersInRoom.size())))];
        if (!Gone(pick)) Target = pick;
        // Set even when the picked entry was gone, so the random choice is tried once in the bot's
        // life.
        randomOnStartTake = true;
    }
}

void gx_AIShooterAgent::GetTarget(Transform* t) {
    Target = Ref<Transform>(t);
    net::NetView* view = GetNetworkView(&t->root().gameObject());
    // The target is kept locally even without a network view; it just cannot be named to the other
    // clients, which need a view ID.
    if (view == nullptr) {
        Debug::Log("This Target " + t->gameObject().name() + "no have vantorview");
        return;
    }
    if (net::NetView* own = networkView(); own != nullptr && Client().InRoom())
        own->RPC("SyncTargetAI", net::RpcTarget::Others, view->ViewID());
}

void gx_AIShooterAgent::CloserEnemyCheck() {
    if (PlayersInRoom.empty() || time < nextEnemysCheck) return;
    const Vector3 me = transform().position();
    const float D = Vector3::Distance(me, TargetPosition());
    for (const Ref<Transform>& r : PlayersInRoom) {
        if (Gone(r) || r.get() == Target.get()) continue;
        const float d = Vector3::Distance(me, r->position());
        const float angle = Vector3::Angle(r->position() - me, transform().forward());
        // A swap needs a gain of more than 5 units and an enemy within 55 degrees of the bot's
        // forward axis. With the target at 30, one at 24 qualifies and one at 26 does not.
        if (D - d > 5 && d < D && d <= LosseRange && angle < 55) {
            Target = r;
            // The 3 second pause follows a swap only; without one the check runs again on the next
            // slow update.
            nextEnemysCheck = time + 3;
        }
    }
}

void gx_AIShooterAgent::FrontAndObstacleTests() {
    if (!decides() || !Target) {
        obstacleBetweenTarget_ = false;
        return;
    }
    const Vector3 local = transform().InverseTransformPoint(TargetPosition());
    // Tests the sideways offset alone: local x of 1 passes at any depth, local x of 3 does not.
    playerInFront_ = local.x > -2 && local.x < 2;
    const gx_AIShooterWeapon* weapon = AIWeapon.get();
    const Vector3 from = weapon != nullptr ? weapon->FirePoint().position() : transform().position();
    RaycastHit hit;
    const bool blocked =
        Physics::Linecast(from, TargetPosition(), hit, ObstaclesLayer, QueryTriggerInteraction::Ignore);
    obsRay = hit;
    const Transform* root = blocked && hit.transform() != nullptr ? &hit.transform()->root() : nullptr;
    // A hit on a player, on the target itself or on the bot's own body does not count as an
    // obstacle, so only other geometry holds back the forced fire in Covering.
    obstacleBetweenTarget_ = blocked && root != nullptr && !root->gameObject().CompareTag("Player") &&
                             root != &Target->root() && root != &transform().root();
}

// Rebuilds the enemy list from nothing: players who have a spawned actor, then the bots the
// manager reports. In team modes, teammates and players without a team are left out.
void gx_AIShooterAgent::UpdateList() {
    PlayersInRoom.clear();
    gx_GameManager* gm = gx_GameManager::Instance();
    if (gm != nullptr && Client().InRoom()) {
        for (const net::Player& p : Client().PlayerList()) {
            if (m_GameMode != GameMode::FFA) {
                const Team team = PlayerProperties::GetPlayerTeam(p);
                if (team == Team::None || team == AITeam) continue;
            }
            if (SceneActors* actor = gm->FindActor(p.NickName()); actor != nullptr && actor->Actor)
                PlayersInRoom.push_back(actor->Actor);
        }
    }
    if (gx_AIMananger* manager = AIManager.get()) {
        for (Ref<Transform>& t : manager->GetOtherBots(AimTarget.get(), AITeam))
            PlayersInRoom.push_back(std::move(t));
    }
    if (Transform* aim = AimTarget.get()) aim->gameObject().SetName(aiName_);
}

void gx_AIShooterAgent::FootSteps() {
    const float s = Speed();
    if (s < 1) return;
    const float interval = s > 5 ? 0.45f : 0.6f;
    if (time - stepTime > interval) stepTime = time;  // the footstep clips come with the sound content
}

void gx_AIShooterAgent::CheckTargets() {
    if (Transform* t = Target.get(); t != nullptr && MarkedDead(*t)) {
        // Cleared here directly, so the message only has to go to the others.
        Target = Ref<Transform>();
        SendResetTarget(false);
    }
}

void gx_AIShooterAgent::KillTheTarget(Transform*) {
    // The direct clear also covers play outside a room, where SendResetTarget sends nothing.
    Target = Ref<Transform>();
    SendResetTarget(true);
}

// Reacts by state: a covering bot returns fire if the target is in front and otherwise changes
// cover, a following bot within look range turns towards the hit, and the rest run for cover. At
// 50 health or less a covering bot with a complete path moves as well.
void gx_AIShooterAgent::OnGetHit(Vector3 position) {
    LastHitDirection = position;
    const int health = AIHealth ? AIHealth->Health : 100;
    if (AgentState == AIAgentState::Covering) {
        if (playerInFront_) {
            lookToDirection = false;
            ForceCoverFire = true;
        } else {
            lookToDirection = true;
            Cover(true, false);
        }
        if (health <= 50 && pathComplete()) Cover(true, false);
    } else if (AgentState == AIAgentState::Following && TargetDistance() <= LookRange) {
        lookToDirection = true;
    } else {
        Cover(false, false);
    }
}

void gx_AIShooterAgent::SetCrouch(bool crouch) {
    // The flag has to be set before the speed, because SetSpeed reads it back from the animator.
    if (Animator* anim = Anim.get()) anim->SetBool("Crouch", crouch);
    SetSpeed(crouch ? 3.5f : defaultSpeed);
}

// --- helpers --------------------------------------------------------------------------------------------

void gx_AIShooterAgent::LookAtPoint(Vector3 p) {
    Vector3 direction = p - transform().position();
    // Flattened so the bot turns about the vertical axis only; a point directly above or below
    // leaves no direction and is skipped.
    direction.y = 0;
    if (direction.sqrMagnitude() < 1e-6f) return;
    transform().SetRotation(
        Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(direction), delta * RotationLerp));
}

void gx_AIShooterAgent::HeadFor(Vector3 p) {
    NavMeshAgent* a = agent_.get();
    if (a == nullptr || !a->enabled()) return;
    // Lifts a stop set earlier, without which the new destination would not make the agent move.
    a->SetIsStopped(false);
    a->SetDestination(p);
}

void gx_AIShooterAgent::Fire(FireReason reason) {
    if (gx_AIShooterWeapon* weapon = AIWeapon.get()) weapon->Fire(reason);
}

void gx_AIShooterAgent::SendResetTarget(bool includeSelf) {
    net::NetView* view = networkView();
    if (view == nullptr || !Client().InRoom()) return;
    view->RPC("ResetTarget", includeSelf ? net::RpcTarget::All : net::RpcTarget::Others);
}

void gx_AIShooterAgent::Trail(int code) {
    if (!DebugStates) return;
    // A code repeated frame after frame is stored once, so the 24 entries show the latest changes
    // of behaviour and not the latest 24 frames.
    if (!DebugPath.empty() && DebugPath.back() == code) return;
    DebugPath.push_back(code);
    if (DebugPath.size() > kTrailLength) DebugPath.erase(DebugPath.begin());
}

// --- network --------------------------------------------------------------------------------------------

void gx_AIShooterAgent::OnSerializeView(net::NetStream& stream, const net::MessageInfo&) {
    if (stream.IsWriting()) {
        // The reading half below must take the same three values in the same order and types.
        stream.SendNext(transform().localPosition());
        stream.SendNext(transform().rotation());
        stream.SendNext(vel);
        return;
    }
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity;
    // The members are assigned only after all three reads succeed, so a short packet cannot leave
    // a new position with an old rotation.
    if (!stream.ReceiveNext(position) || !stream.ReceiveNext(rotation) || !stream.ReceiveNext(velocity))
        return;
    correctPlayerPos = position;
    correctPlayerRot = rotation;
    vel = velocity;
}

void gx_AIShooterAgent::SyncTargetAI(int viewID, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "SyncTargetAI")) return;
    // An ID that resolves to no object leaves the previous target in place.
    if (GameObject* root = FindPlayerRoot(viewID)) Target = Ref<Transform>(&root->transform());
}

void gx_AIShooterAgent::ResetTarget(const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "ResetTarget")) return;
    Target = Ref<Transform>();
}

void gx_AIShooterAgent::DestroyRpc(Vector3 direction, const net::MessageInfo& info) {
    // A joiner may replay the call of a master that has left since.
    const bool formerMaster = info.replayed && !Client().FindPlayerData(info.Sender.ActorNumber());
    if (!formerMaster && !RpcSender::IsMaster(info, "DestroyRpc")) return;
    // Seconds since the master sent the call. One sent at 100.0 and handled at 103.0 is 3.0 old,
    // over the 2.2 limit, so the bot goes at once; at 100.1 the ragdoll plays. Outside a room the
    // age is 0.
    const double age = Client().InRoom() ? Client().Time() - info.SentServerTime : 0.0;
    if (age > 2.2) {
        // A joiner replaying the buffered call: no body to show.
        if (!Client().IsMasterClient()) kora::Destroy(&gameObject());
        return;
    }
    if (gx_AIAnimation* body = AIAnim.get()) body->Ragdolled(direction);
    // The body stays for 5 seconds. Who is master is asked when the delay ends, not when the call
    // arrives, so a client promoted in between does not destroy it here.
    Invoke("DestroyBody", 5.0f, [this] {
        if (!Client().IsMasterClient()) kora::Destroy(&gameObject());
    });
}

}  // namespace kora
