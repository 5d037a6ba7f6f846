#pragma once
// Agents moving over one navmesh, steered and kept apart by a Detour crowd. Paths are found when a
// destination is set, so status, corners and remaining distance are known at once; the crowd then follows
// the corridor, avoids other agents and brakes to stop within the stopping distance.
// Everything is allocated when the crowd is made; adding, steering and updating allocate nothing.

#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/nav/nav_path_status.h"

class dtCrowd;

namespace kora::nav {

class NavMeshData;

struct AgentParams {
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool stopped = false;
};

class Crowd {
  public:
    static constexpr int kDefaultMaxAgents = 128;
    // Closer than this to the end of a path counts as arrived even with no stopping distance.
    static constexpr float kArriveDistance = 0.05f;
    // Polygons an agent's corridor holds (the Detour crowd's fixed path size, less one).
    static constexpr int kCorridorPolys = 255;

    explicit Crowd(NavMeshData& mesh, int maxAgents = kDefaultMaxAgents);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Places an agent at the walkable point nearest to `position`; -1 when the crowd is full or nothing
    // walkable is within reach.
    int AddAgent(Vector3 position, const AgentParams& params);
    void RemoveAgent(int id);
    void SetParams(int id, const AgentParams& params);

    // Finds a path to the walkable point nearest to `target`. False (status invalid, no path) when the
    // target is off the mesh or no path starts; a partial path still moves the agent as near as it gets.
    bool SetDestination(int id, Vector3 target);
    void ResetPath(int id);
    // Moves the agent to the walkable point nearest to `position`, dropping its path.
    bool Warp(int id, Vector3 position);

    void Update(float dt);

    bool valid(int id) const;
    Vector3 position(int id) const;
    Vector3 velocity(int id) const;
    Vector3 destination(int id) const;
    float remainingDistance(int id) const;
    NavMeshPathStatus pathStatus(int id) const;
    bool hasPath(int id) const;
    int agentCount() const { return agentCount_; }
    int maxAgents() const { return static_cast<int>(agents_.size()); }
    NavMeshData& mesh() const { return mesh_; }

  private:
    struct Agent {
        bool used = false;
        bool hasPath = false;
        bool arrived = false;
        AgentParams params;
        NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
        Vector3 destination;
        float remaining = 0.0f;
    };
    void ApplySpeed(int id);
    float MeasureRemaining(int id);
    void Halt(int id);

    NavMeshData& mesh_;
    std::unique_ptr<dtCrowd> crowd_;
    std::vector<Agent> agents_;
    std::vector<float> corners_;  // scratch for corner queries
    std::vector<unsigned char> cornerFlags_;
    std::vector<unsigned int> cornerPolys_;
    std::vector<unsigned int> pathScratch_;
    int agentCount_ = 0;
};

}  // namespace kora::nav
