/*
 * Moves agents over a navmesh by pairing each Detour crowd agent with an Agent record at the same
 * index, which holds its limits and path state. SetDestination searches for the path at once and
 * writes it straight into the Detour agent. Each Update then sets every agent's speed from the
 * distance left, steps the crowd and measures that distance again, which decides arrival.
 * ApplySpeed reads the record, so it has to run after the record changes.
 */
#include "platform/nav/crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "platform/nav/nav_flags.h"
#include "platform/nav/nav_math.h"
#include "platform/nav/nav_mesh_data.h"

namespace kora::nav {

namespace {
// The scratch vectors hold unsigned int and their data is passed to Detour as polygon refs, so a
// Detour build with 64-bit refs must fail here.
static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "path scratch holds Detour polygon refs");

constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                       DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

Vector3 ToVector(const float* p) {
    return {p[0], p[1], p[2]};
}

float Distance(const float* a, const float* b) {
    return std::sqrt(dtVdistSqr(a, b));
}

// Limits go through NonNegative before they are stored, because ApplySpeed takes a square root of
// a product with the acceleration.
AgentParams Sanitized(const AgentParams& p) {
    return {NonNegative(p.speed), NonNegative(p.acceleration), NonNegative(p.stoppingDistance), p.stopped};
}
}  // namespace

// Sizes every buffer once; the length of agents_ is the capacity, and a maxAgents below 1 gives
// room for one agent. The mesh is held by reference, so it must outlive the crowd.
Crowd::Crowd(NavMeshData& mesh, int maxAgents)
    : mesh_(mesh),
      crowd_(std::make_unique<dtCrowd>()),
      agents_(static_cast<size_t>(maxAgents > 0 ? maxAgents : 1)),
      corners_(static_cast<size_t>(NavMeshData::kMaxCorners) * 3),
      cornerFlags_(NavMeshData::kMaxCorners),
      cornerPolys_(NavMeshData::kMaxCorners),
      pathScratch_(NavMeshData::kMaxPathPolys) {
    crowd_->init(static_cast<int>(agents_.size()), mesh.agentRadius(), &mesh.detourMesh());
    // Filter 0 serves both the agents, through queryFilterType, and the queries made here, so both
    // agree on what is walkable.
    dtQueryFilter* filter = crowd_->getEditableFilter(0);
    filter->setIncludeFlags(FlagsForMask(-1));
    filter->setExcludeFlags(0);
}

// Defined here because the header only declares dtCrowd, and unique_ptr needs the full type to
// delete it.
Crowd::~Crowd() = default;

bool Crowd::valid(int id) const {
    return id >= 0 && id < maxAgents() && agents_[id].used;
}

int Crowd::AddAgent(Vector3 position, const AgentParams& requested) {
    if (agentCount_ >= maxAgents() || !Finite(position)) return -1;
    const AgentParams params = Sanitized(requested);
    Vector3 ext = mesh_.queryExtents();
    dtPolyRef ref = 0;
    float snapped[3];
    // Detour can report success with a zero ref when no polygon lies within the extents, so both
    // results are tested.
    if (dtStatusFailed(
            mesh_.query().findNearestPoly(&position.x, &ext.x, crowd_->getFilter(0), &ref, snapped)) ||
        ref == 0)
        return -1;
    dtCrowdAgentParams p{};
    p.radius = mesh_.agentRadius();
    p.height = mesh_.agentHeight();
    p.maxAcceleration = params.acceleration;
    p.maxSpeed = params.speed;
    // Ranges scale with the agent: a radius of 0.5 gives a query range of 6 and an optimization
    // range of 15.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = kUpdateFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    int id = crowd_->addAgent(snapped, &p);
    if (id < 0) return -1;
    // Detour's index is also the id given to callers, so the record goes in the same slot and
    // starts fresh.
    agents_[id] = Agent{};
    agents_[id].used = true;
    agents_[id].params = params;
    ++agentCount_;
    ApplySpeed(id);
    return id;
}

void Crowd::RemoveAgent(int id) {
    if (!valid(id)) return;
    crowd_->removeAgent(id);
    // Clearing the record makes valid() refuse this id until a later agent takes the slot.
    agents_[id] = Agent{};
    --agentCount_;
}

void Crowd::SetParams(int id, const AgentParams& params) {
    if (!valid(id)) return;
    agents_[id].params = Sanitized(params);
    ApplySpeed(id);
}

// Derives the agent's top speed from its record and passes it to Detour. Stopped or arrived agents
// get 0. On a path the cap is the speed from which the acceleration can brake within the distance
// left, v = sqrt(2ad): with acceleration 8 and speed 3.5, 1 unit left allows 4, so 3.5 holds,
// while 0.25 left allows 2.
void Crowd::ApplySpeed(int id) {
    const Agent& a = agents_[id];
    float speed = a.params.speed;
    if (a.params.stopped || a.arrived) {
        speed = 0.0f;
    } else if (a.hasPath) {
        // Brake so that the agent comes to rest at the stopping distance rather than coasting past it.
        float left = Mathf::Max(0.0f, a.remaining - a.params.stoppingDistance);
        speed = Mathf::Min(speed, std::sqrt(2.0f * a.params.acceleration * left));
    }
    // Starts from a copy of the current parameters so that radius, ranges and flags survive the
    // update.
    dtCrowdAgentParams p = crowd_->getAgent(id)->params;
    if (p.maxSpeed == speed && p.maxAcceleration == a.params.acceleration) return;
    p.maxSpeed = speed;
    p.maxAcceleration = a.params.acceleration;
    crowd_->updateAgentParameters(id, &p);
}

bool Crowd::SetDestination(int id, Vector3 target) {
    if (!valid(id)) return false;
    Agent& a = agents_[id];
    if (!Finite(target)) {
        ResetPath(id);
        a.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    const dtQueryFilter* filter = crowd_->getFilter(0);
    dtNavMeshQuery& query = mesh_.query();
    Vector3 ext = mesh_.queryExtents();
    dtPolyRef endRef = 0;
    float end[3];
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    bool found = startRef != 0 &&
                 !dtStatusFailed(query.findNearestPoly(&target.x, &ext.x, filter, &endRef, end)) &&
                 endRef != 0;
    int count = 0;
    dtPolyRef* path = pathScratch_.data();
    if (found) {
        dtStatus st = query.findPath(startRef, endRef, ag->npos, end, filter, path, &count,
                                     static_cast<int>(pathScratch_.size()));
        // A search can succeed without reaching the target, giving a path to the nearest polygon
        // it found; that case is told apart below by the last polygon.
        found = !dtStatusFailed(st) && count > 0;
    }
    if (!found) {
        ResetPath(id);
        a.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    bool partial = path[count - 1] != endRef;
    // The end is moved in place onto the last reachable polygon, so the stored destination is
    // where the agent can really go.
    if (partial) query.closestPointOnPoly(path[count - 1], end, end, nullptr);

    // Hand the corridor to the crowd as its own path request would when it completes. The corridor holds
    // fewer polygons than a search may find: a longer path is cut, and the crowd replans the rest from the
    // cut as the agent nears it, towards the same target.
    const dtPolyRef goalRef = path[count - 1];
    // The goal ref is taken before count shrinks. A path of 300 polygons keeps its first 255, with
    // the corridor ending at the point of the 255th nearest to the goal, while targetRef still
    // names the 300th.
    const bool cut = count > kCorridorPolys;
    float corridorEnd[3];
    dtVcopy(corridorEnd, end);
    if (cut) {
        count = kCorridorPolys;
        query.closestPointOnPoly(path[count - 1], end, corridorEnd, nullptr);
    }
    ag->corridor.setCorridor(corridorEnd, path, count);
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetRef = goalRef;
    dtVcopy(ag->targetPos, end);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    // Marks the request as finished, with no queued search, so the crowd follows this corridor
    // instead of planning its own first.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;

    a.hasPath = true;
    a.arrived = false;
    a.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    a.destination = ToVector(end);
    // Measuring needs the corridor and target set above, and ApplySpeed needs the new distance and
    // a cleared arrived flag, or the agent would stay at speed 0.
    a.remaining = MeasureRemaining(id);
    ApplySpeed(id);
    return true;
}

void Crowd::ResetPath(int id) {
    if (!valid(id)) return;
    crowd_->resetMoveTarget(id);
    Agent& a = agents_[id];
    a.hasPath = false;
    a.arrived = false;
    a.remaining = 0.0f;
    // An idle agent reads as complete. SetDestination therefore writes PathInvalid after calling
    // this, not before.
    a.status = NavMeshPathStatus::PathComplete;
    a.destination = position(id);
    ApplySpeed(id);
}

bool Crowd::Warp(int id, Vector3 position) {
    if (!valid(id) || !Finite(position)) return false;
    Vector3 ext = mesh_.queryExtents();
    dtPolyRef ref = 0;
    float snapped[3];
    if (dtStatusFailed(
            mesh_.query().findNearestPoly(&position.x, &ext.x, crowd_->getFilter(0), &ref, snapped)) ||
        ref == 0)
        return false;
    // Runs only once a landing point is found, so a failed warp keeps the old path. It also sets
    // the destination to the old position, which is why the destination is written again at the
    // end.
    ResetPath(id);
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    ag->corridor.reset(ref, snapped);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0.0f;
    // Neighbours and corners belong to the old place and must not steer the next step.
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->desiredSpeed = 0.0f;
    dtVcopy(ag->npos, snapped);
    dtVset(ag->disp, 0, 0, 0);
    Halt(id);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    agents_[id].destination = ToVector(snapped);
    return true;
}

// Zeroes the desired, the avoidance-adjusted and the actual velocity; with only the last cleared,
// the crowd could accelerate back towards the others. The id must already be valid.
void Crowd::Halt(int id) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
}

// Adds up the straight pieces from the agent through the corridor's corners: from (0,0,0) past
// (3,0,0) to (3,0,4) gives 3 + 4 = 7.
float Crowd::MeasureRemaining(int id) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    const int maxCorners = NavMeshData::kMaxCorners;
    float* corners = corners_.data();
    int n = ag->corridor.findCorners(corners, cornerFlags_.data(), cornerPolys_.data(), maxCorners,
                                     &mesh_.query(), crowd_->getFilter(0));
    const float* pos = ag->corridor.getPos();
    float total = 0.0f;
    const float* prev = pos;
    for (int i = 0; i < n; ++i) {
        total += Distance(prev, corners + 3 * i);
        prev = corners + 3 * i;
    }
    // With more corners than the buffer, the rest is at least the straight line to the corridor's end; past a
    // cut corridor, at least the straight line on to the target.
    if (n == maxCorners) total += Distance(prev, ag->corridor.getTarget());
    if (ag->corridor.getLastPoly() != ag->targetRef)
        total += Distance(ag->corridor.getTarget(), ag->targetPos);
    return total;
}

void Crowd::Update(float dt) {
    // The negated comparison also turns away NaN, which a plain dt <= 0 test would let through.
    if (!(dt > 0.0f) || !std::isfinite(dt) || agentCount_ == 0) return;
    // Speeds must be set before the step; they use the distance measured after the previous one or
    // when the destination was set.
    for (int i = 0; i < maxAgents(); ++i)
        if (agents_[i].used) ApplySpeed(i);
    crowd_->update(dt, nullptr);
    for (int i = 0; i < maxAgents(); ++i) {
        Agent& a = agents_[i];
        if (!a.used || !a.hasPath) continue;
        a.remaining = MeasureRemaining(i);
        // With no stopping distance an agent 0.04 from the end has arrived. Halt runs only on the
        // change, but the flag is worked out each time, so an agent pushed back out of range
        // drives on again.
        bool arrived = a.remaining <= Mathf::Max(a.params.stoppingDistance, kArriveDistance);
        if (arrived && !a.arrived) Halt(i);
        a.arrived = arrived;
    }
}

// For an id not in use the getters return zero vectors, distance 0, PathInvalid and no path;
// valid() tells that apart from an agent at the origin.
Vector3 Crowd::position(int id) const {
    if (!valid(id)) return {};
    return ToVector(crowd_->getAgent(id)->npos);
}

Vector3 Crowd::velocity(int id) const {
    if (!valid(id)) return {};
    return ToVector(crowd_->getAgent(id)->vel);
}

Vector3 Crowd::destination(int id) const {
    return valid(id) ? agents_[id].destination : Vector3{};
}
float Crowd::remainingDistance(int id) const {
    return valid(id) ? agents_[id].remaining : 0.0f;
}
NavMeshPathStatus Crowd::pathStatus(int id) const {
    return valid(id) ? agents_[id].status : NavMeshPathStatus::PathInvalid;
}
bool Crowd::hasPath(int id) const {
    return valid(id) && agents_[id].hasPath;
}

}  // namespace kora::nav
