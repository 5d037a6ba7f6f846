#pragma once
// The physics world of one runtime as a runtime system: colliders attach their bodies here; each fixed step
// pushes moved colliders, steps the world, writes simulated bodies back to their transforms, then reports
// trigger enter/exit and collision enter to the components of both objects.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/runtime_system.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/world.h"

namespace kora {
class CharacterJoint;
class Collider;
class Component;
class GameObject;
class Runtime;
}  // namespace kora

namespace kora::phys {

class PhysicsSystem : public RuntimeSystem {
  public:
    static constexpr Vector3 kDefaultGravity{0, -9.81f, 0};

    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The current runtime's system.
    static PhysicsSystem& Get();

    World& world() { return world_; }
    CharacterMotor& motor() { return motor_; }

    // Collider lifecycle: enabled on an active object ⇒ attached. Detaching ends its trigger pairs at once.
    void Attach(Collider& collider);
    void Detach(Collider& collider, bool destroy);
    // Recreates the body now (its kind changed), or at the next step.
    void Rebuild(Collider& collider);
    void RequestRebuild(Collider& collider);
    // Pushes one collider's pose, layer, trigger flag and size to the world when they changed.
    void SyncCollider(Collider& collider);
    // Pushes every collider once per frame (queries call it) and before each step.
    void SyncIfStale();
    void SyncAll();

    // Joint components: made in the world at the first step where both of their bodies exist.
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);

    Collider* ColliderOf(BodyId id) const;
    std::vector<QueryHit>& queryScratch() { return queryScratch_; }

    // Mesh files ({"vertices": [[x, y, z]...], "triangles": [...]}) by content path; null with the error
    // logged.
    std::shared_ptr<const TriangleMesh> LoadMesh(const std::string& path);

    void OnPhysicsStep(float dt) override;
    void OnAfterPhysicsStep() override;
    void OnSceneLoaded() override;

  private:
    struct Slot {
        Ref<Collider> collider;
        bool rebuild = false;
    };
    void CreateBody(Collider& collider);
    void WriteBack();
    void ConnectJoints();
    void DeliverTrigger(const TriggerEvent& e);
    void DeliverContact(const ContactEvent& e);
    // Calls fn on every live, enabled component of an active object.
    template <class F>
    void Broadcast(GameObject& object, F fn);

    Runtime& runtime_;
    World world_;
    CharacterMotor motor_;
    std::vector<Slot> slots_;  // by body index
    std::vector<Ref<CharacterJoint>> joints_;
    std::vector<TriggerEvent> triggerScratch_;
    std::vector<ContactEvent> contactScratch_;
    std::vector<Ref<Component>> broadcastScratch_;
    std::vector<QueryHit> queryScratch_;
    std::unordered_map<std::string, std::shared_ptr<const TriangleMesh>> meshes_;
    std::vector<std::pair<int, int>>
        sceneIgnoredLayers_;  // layer pairs the active scene's settings turned off
    int64_t syncedFrame_ = -1;
    int64_t syncedStep_ = -1;
    int broadcastDepth_ = 0;
};

}  // namespace kora::phys
