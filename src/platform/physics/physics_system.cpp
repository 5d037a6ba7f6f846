/*
 * Keeps collider components and physics bodies in step. Each physics step pushes component changes
 * into the world, makes the joints whose bodies now exist, advances the simulation and writes
 * awake dynamic bodies back to their transforms; trigger and contact events are delivered in a
 * separate pass afterwards. Slots indexed by body id lead from a body back to its collider. The
 * synced and applied values on colliders and rigid bodies record what the world last received, so
 * code that pushes a value must update its record as well.
 */
#include "platform/physics/physics_system.h"

#include <nlohmann/json.hpp>

#include "platform/engine/content_library.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"

namespace kora::phys {
namespace {

// Compares just the fields that matter for the type, and exactly. Meshes are compared by pointer,
// so a second mesh with equal contents counts as a change.
bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case ShapeType::Box:
            return a.halfExtents == b.halfExtents;
        case ShapeType::Sphere:
            return a.radius == b.radius;
        case ShapeType::Capsule:
            return a.radius == b.radius && a.height == b.height && a.axis == b.axis;
        case ShapeType::Mesh:
            return a.mesh == b.mesh && a.scale == b.scale;
    }
    return false;
}

// The character a collider belongs to: the nearest object at or above it with a controller (0: none).
uint32_t GroupOf(const Collider& c) {
    auto* owner = c.GetComponentInParent<CharacterController>();
    // Adding one keeps 0 free to mean no character: the object at index 0 gives group 1.
    return owner ? owner->gameObject().handle().index + 1 : 0;
}

}  // namespace

PhysicsSystem::PhysicsSystem() : runtime_(Runtime::Get()) {
    runtime_.AddSystem(this);
}

PhysicsSystem::~PhysicsSystem() {
    runtime_.RemoveSystem(this);
}

PhysicsSystem& PhysicsSystem::Get() {
    return Runtime::Get().Service<PhysicsSystem>();
}

Collider* PhysicsSystem::ColliderOf(BodyId id) const {
    // The id is tested before the slot is read, so the id of a destroyed body gives null instead
    // of whichever collider uses that index now.
    if (!world_.Alive(id) || id.index >= slots_.size()) return nullptr;
    return slots_[id.index].collider.get();
}

void PhysicsSystem::CreateBody(Collider& c) {
    Transform& t = c.transform();
    BodyDesc d;
    d.shape = c.BuildShape(t.lossyScale());
    d.position = c.worldCenter();
    d.rotation = c.BodyRotation();
    d.kind = c.BodyKindFor();
    d.layer = c.gameObject().layer();
    d.trigger = c.isTrigger;
    d.group = GroupOf(c);
    // A mesh collider stays static even beside a rigid body. Leaving rb null then keeps it from
    // claiming the pending velocity or the applied values, which belong to a moving body.
    Rigidbody* rb =
        d.kind == BodyKind::Dynamic || d.kind == BodyKind::Kinematic ? c.attachedRigidbody() : nullptr;
    if (rb != nullptr) {
        // Zero or negative mass becomes 1. SyncCollider skips such masses too, so the body keeps 1
        // until a positive mass is set.
        d.mass = rb->mass > 0 ? rb->mass : 1.0f;
        d.useGravity = rb->useGravity;
    }
    BodyId id = world_.CreateBody(d);
    if (!id.valid()) {
        Debug::LogError("Collider on " + c.gameObject().name() + " has a shape the physics world cannot use");
        return;
    }
    // Records exactly what the body was created with, so the next sync finds no differences and
    // pushes nothing twice.
    c.body_ = id;
    c.syncedPosition_ = d.position;
    c.syncedRotation_ = d.rotation;
    c.syncedShape_ = d.shape;
    c.syncedLayer_ = d.layer;
    c.syncedTrigger_ = d.trigger;
    // Body indices need not arrive in order: with 4 slots and index 6, the table grows to 7.
    if (slots_.size() <= id.index) slots_.resize(id.index + 1);
    slots_[id.index] = {Ref<Collider>(&c), false};
    if (rb != nullptr) {
        world_.SetDrag(id, rb->drag, rb->angularDrag);
        rb->appliedMass_ = d.mass;
        rb->appliedDrag_ = rb->drag;
        rb->appliedAngularDrag_ = rb->angularDrag;
        rb->appliedGravity_ = rb->useGravity;
        // A velocity set before the body existed waits on the rigid body; it is applied once and
        // then forgotten.
        if (rb->hasPendingVelocity_) {
            world_.SetVelocity(id, rb->pendingVelocity_);
            rb->hasPendingVelocity_ = false;
        }
    }
}

void PhysicsSystem::Attach(Collider& c) {
    // A collider that was only disabled still has its body. SyncAll skips disabled bodies, so
    // changes made in the meantime are caught up here.
    if (world_.Alive(c.body_)) {
        world_.SetEnabled(c.body_, true);
        world_.SetGroup(c.body_, GroupOf(c));  // it may have moved to another character
        SyncCollider(c);
        return;
    }
    CreateBody(c);
}

// Takes the body out of the simulation, for good or until the next Attach, and reports the trigger
// overlaps this ends. Does nothing when no body is alive, as when a collider never got one.
void PhysicsSystem::Detach(Collider& c, bool destroy) {
    BodyId self = c.body_;
    if (!world_.Alive(self)) return;
    std::vector<TriggerEvent> exits;
    if (destroy) {
        world_.DestroyBody(self, &exits);
        // The slot is cleared before any handler runs, so ColliderOf no longer finds this
        // collider; `me` below is taken from c instead.
        slots_[self.index] = {};
        c.body_ = {};
    } else {
        world_.SetEnabled(self, false, &exits);
    }
    // Both sides hear the exit now, while both components still exist.
    Ref<Collider> me(&c);
    for (const TriggerEvent& e : exits) {
        // This collider may be either side of the pair, so the other side is whichever id is not
        // self.
        Ref<Collider> other(ColliderOf(e.trigger == self ? e.other : e.trigger));
        if (!other || !me) continue;
        Broadcast(other->gameObject(), [&](Component& comp) {
            if (me) comp.OnTriggerExit(*me);
        });
        // The first round of handlers may have destroyed either collider, so both are checked
        // again before the second.
        if (!other || !me) continue;
        Broadcast(me->gameObject(), [&](Component& comp) {
            if (other) comp.OnTriggerExit(*other);
        });
    }
}

void PhysicsSystem::Rebuild(Collider& c) {
    if (!world_.Alive(c.body_)) return;
    // Read before Detach, which destroys the body that holds the answer. A disabled collider
    // simply loses its body and gets a new one from Attach.
    bool enabled = world_.Enabled(c.body_);
    Detach(c, true);
    if (enabled) CreateBody(c);
}

void PhysicsSystem::RequestRebuild(Collider& c) {
    // Only leaves a mark; the rebuild happens in the next SyncAll that finds the body enabled.
    if (world_.Alive(c.body_)) slots_[c.body_.index].rebuild = true;
}

void PhysicsSystem::SyncCollider(Collider& c) {
    BodyId id = c.body_;
    if (!world_.Alive(id)) return;
    BodyKind kind = c.BodyKindFor();
    BodyKind current = world_.Kind(id);
    if (kind != current) {
        // Dynamic and kinematic can be swapped on the living body, keeping its id. Any other
        // change of kind needs a new body, and since that one is created from current values,
        // nothing is left to sync.
        bool rigidSwap = (kind == BodyKind::Dynamic && current == BodyKind::Kinematic) ||
                         (kind == BodyKind::Kinematic && current == BodyKind::Dynamic);
        if (!rigidSwap) {
            Rebuild(c);
            return;
        }
        world_.SetKinematic(id, kind == BodyKind::Kinematic);
    }
    ShapeDesc shape = c.BuildShape(c.transform().lossyScale());
    if (!SameShape(shape, c.syncedShape_)) {
        world_.SetShape(id, shape);
        c.syncedShape_ = shape;
    }
    Vector3 p = c.worldCenter();
    Quaternion q = c.BodyRotation();
    if (p != c.syncedPosition_ || q != c.syncedRotation_) {
        world_.SetPose(id, p, q);
        c.syncedPosition_ = p;
        c.syncedRotation_ = q;
    }
    int layer = c.gameObject().layer();
    if (layer != c.syncedLayer_) {
        world_.SetLayer(id, layer);
        c.syncedLayer_ = layer;
    }
    if (c.isTrigger != c.syncedTrigger_) {
        world_.SetTrigger(id, c.isTrigger);
        c.syncedTrigger_ = c.isTrigger;
    }
    if (kind == BodyKind::Dynamic || kind == BodyKind::Kinematic) {
        if (Rigidbody* rb = c.attachedRigidbody()) {
            // A mass of zero or less is not pushed; the body keeps the last one applied.
            if (rb->mass != rb->appliedMass_ && rb->mass > 0) {
                world_.SetMass(id, rb->mass);
                rb->appliedMass_ = rb->mass;
            }
            if (rb->drag != rb->appliedDrag_ || rb->angularDrag != rb->appliedAngularDrag_) {
                world_.SetDrag(id, rb->drag, rb->angularDrag);
                rb->appliedDrag_ = rb->drag;
                rb->appliedAngularDrag_ = rb->angularDrag;
            }
            if (rb->useGravity != rb->appliedGravity_) {
                world_.SetUseGravity(id, rb->useGravity);
                rb->appliedGravity_ = rb->useGravity;
            }
        }
    }
}

void PhysicsSystem::SyncAll() {
    // Loops by index because a rebuild can grow slots_, and the exit handlers it runs can create
    // colliders; a reference or iterator held across that could dangle.
    for (size_t i = 0; i < slots_.size(); ++i) {
        Collider* c = slots_[i].collider.get();
        if (c == nullptr || !world_.Enabled(c->body_)) continue;
        if (slots_[i].rebuild) {
            slots_[i].rebuild = false;
            Rebuild(*c);
            continue;
        }
        SyncCollider(*c);
    }
    syncedFrame_ = runtime_.time().frameCount;
    syncedStep_ = runtime_.time().fixedStepCount;
}

void PhysicsSystem::SyncIfStale() {
    // Both counters are compared because several fixed steps can fall within one frame, and frames
    // can pass without one.
    if (syncedFrame_ != runtime_.time().frameCount || syncedStep_ != runtime_.time().fixedStepCount)
        SyncAll();
}

void PhysicsSystem::WriteBack() {
    for (Slot& slot : slots_) {
        Collider* c = slot.collider.get();
        // Only dynamic bodies drive their transforms; for the other kinds the transform is the
        // source and SyncCollider pushes it.
        if (c == nullptr || world_.Kind(c->body_) != BodyKind::Dynamic || !world_.Enabled(c->body_)) continue;
        if (world_.IsSleeping(c->body_)) continue;
        Vector3 p = world_.Position(c->body_);
        Quaternion q = world_.Rotation(c->body_);
        Transform& t = c->transform();
        // The body sits at the shape's centre, not at the object's origin. With centre (0, 1, 0),
        // scale 2 and no rotation the offset is (0, 2, 0), so a body at height 5 puts the object
        // at height 3.
        Vector3 offset = q * Vector3::Scale(c->center, t.lossyScale());
        t.SetPositionAndRotation(p - offset, q);
        // Read back through the transform instead of copied from p and q: rounding on the way
        // could differ, and the next sync would take that for a move by game code.
        c->syncedPosition_ = c->worldCenter();
        c->syncedRotation_ = c->BodyRotation();
    }
}

void PhysicsSystem::AddJoint(CharacterJoint& joint) {
    joints_.emplace_back(&joint);
}

void PhysicsSystem::RemoveJoint(CharacterJoint& joint) {
    world_.DestroyJoint(joint.joint_);
    joint.joint_ = {};
    for (size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].get() != &joint) continue;
        joints_.erase(joints_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void PhysicsSystem::ConnectJoints() {
    // The index advances only when nothing was erased, because erasing shifts the next joint into
    // place i.
    for (size_t i = 0; i < joints_.size();) {
        CharacterJoint* joint = joints_[i].get();
        if (joint == nullptr) {
            joints_.erase(joints_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        // A joint whose handle is no longer alive passes this test and is made anew from the poses
        // at that time.
        if (world_.JointAlive(joint->joint_)) continue;
        Rigidbody* own = joint->GetComponent<Rigidbody>();
        Rigidbody* other = joint->connectedBody.get();
        Collider* a = own != nullptr ? own->collider() : nullptr;
        Collider* b = other != nullptr ? other->collider() : nullptr;
        // Not ready yet: the joint stays in the list and is tried again at the next step.
        if (a == nullptr || b == nullptr || !a->body().valid() || !b->body().valid()) continue;
        Transform& t = joint->transform();
        JointDesc desc;
        // Anchor and axis are local to the joint's object and are converted to world space at its
        // current pose, which thereby becomes the rest pose.
        desc.anchor = t.TransformPoint(joint->anchor);
        desc.twistAxis = t.TransformDirection(joint->axis);
        desc.swingLimit = joint->swingLimit;
        desc.twistLimit = joint->twistLimit;
        joint->joint_ = world_.CreateJoint(a->body(), b->body(), desc);
    }
}

// The order matters: syncing first lets the step see this frame's changes and settles rebuilds
// before joints take body ids, and writing back last gives transforms the new poses.
void PhysicsSystem::OnPhysicsStep(float dt) {
    SyncAll();
    if (!joints_.empty()) ConnectJoints();
    world_.Step(dt);
    WriteBack();
    syncedStep_ = runtime_.time().fixedStepCount;
}

template <class F>
void PhysicsSystem::Broadcast(GameObject& object, F fn) {
    if (!object.activeInHierarchy()) return;
    std::vector<Ref<Component>> local;
    // A handler can set off another broadcast while this one is still looping. Only the outermost
    // uses the shared buffer; nested ones fill their own, or they would overwrite the list in use.
    auto& targets = broadcastDepth_ == 0 ? broadcastScratch_ : local;
    targets.clear();
    for (const auto& comp : object.components())
        targets.emplace_back(comp.get());
    ++broadcastDepth_;
    for (size_t i = 0; i < targets.size(); ++i) {
        Component* comp = targets[i].get();
        // The list is a snapshot, so a component may have been destroyed or disabled by an earlier
        // handler; one added meanwhile is not called.
        if (comp == nullptr || comp->destroyRequested() || !comp->isActiveAndEnabled()) continue;
        fn(*comp);
    }
    --broadcastDepth_;
}

// The trigger's object hears first, then the other. Both references are checked before each call,
// so a handler that destroys one collider ends the delivery.
void PhysicsSystem::DeliverTrigger(const TriggerEvent& e) {
    Ref<Collider> trigger(ColliderOf(e.trigger)), other(ColliderOf(e.other));
    if (!trigger || !other) return;
    Broadcast(trigger->gameObject(), [&](Component& comp) {
        if (!other) return;
        e.enter ? comp.OnTriggerEnter(*other) : comp.OnTriggerExit(*other);
    });
    if (!trigger || !other) return;
    Broadcast(other->gameObject(), [&](Component& comp) {
        if (!trigger) return;
        e.enter ? comp.OnTriggerEnter(*trigger) : comp.OnTriggerExit(*trigger);
    });
}

void PhysicsSystem::DeliverContact(const ContactEvent& e) {
    Ref<Collider> a(ColliderOf(e.a)), b(ColliderOf(e.b));
    if (!a || !b) return;
    Collision forA, forB;
    forA.collider_ = b;
    forB.collider_ = a;
    // The event is told from a's side, so b gets velocity and normals negated: if a hits b at (0,
    // -3, 0), b sees (0, 3, 0).
    forA.relativeVelocity = e.relativeVelocity;
    forB.relativeVelocity = -e.relativeVelocity;
    forA.contactCount = forB.contactCount = e.pointCount;
    for (int i = 0; i < e.pointCount; ++i) {
        const phys::ContactPoint& p = e.points[i];
        forA.contacts[i] = {p.point, p.normal, p.separation, a, b};
        forB.contacts[i] = {p.point, -p.normal, p.separation, b, a};
    }
    Broadcast(a->gameObject(), [&](Component& comp) { comp.OnCollisionEnter(forA); });
    if (!a || !b) return;
    Broadcast(b->gameObject(), [&](Component& comp) { comp.OnCollisionEnter(forB); });
}

void PhysicsSystem::OnAfterPhysicsStep() {
    // Copies: handlers may enable, disable or create colliders, which touches the world's lists.
    triggerScratch_.assign(world_.triggerEvents().begin(), world_.triggerEvents().end());
    contactScratch_.assign(world_.contactEvents().begin(), world_.contactEvents().end());
    for (const TriggerEvent& e : triggerScratch_)
        DeliverTrigger(e);
    for (const ContactEvent& e : contactScratch_)
        DeliverContact(e);
}

void PhysicsSystem::OnSceneLoaded() {
    // A scene's settings last until the next scene: undo the previous one's first.
    world_.SetGravity(kDefaultGravity);
    // Only pairs the previous scene itself switched off are turned back on.
    for (auto [a, b] : sceneIgnoredLayers_)
        world_.SetLayerCollision(a, b, true);
    sceneIgnoredLayers_.clear();
    const nlohmann::json& settings = runtime_.scenes().activeScene().settings;
    if (!settings.is_object() || !settings.contains("physics")) return;
    const nlohmann::json& physics = settings["physics"];
    if (!physics.is_object()) {
        Debug::LogWarning("Scene settings: \"physics\" is not an object");
        return;
    }
    if (auto g = physics.find("gravity"); g != physics.end()) {
        if (g->is_array() && g->size() == 3 && (*g)[0].is_number() && (*g)[1].is_number() &&
            (*g)[2].is_number()) {
            world_.SetGravity({(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()});
        } else {
            Debug::LogWarning("Scene settings: physics.gravity must be [x, y, z]");
        }
    }
    if (auto list = physics.find("ignoreLayerCollisions"); list != physics.end() && list->is_array()) {
        for (const auto& pair : *list) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                Debug::LogWarning(
                    "Scene settings: physics.ignoreLayerCollisions entries are [\"LayerA\", \"LayerB\"]");
                continue;
            }
            int a = runtime_.content().NameToLayer(pair[0].get<std::string>());
            int b = runtime_.content().NameToLayer(pair[1].get<std::string>());
            if (a < 0 || b < 0) {
                Debug::LogWarning("Scene settings: unknown layer in physics.ignoreLayerCollisions");
                continue;
            }
            // Remembers just the pairs that still collided. One already ignored from code is left
            // out and so stays ignored after this scene, and a pair listed twice is recorded once.
            if (world_.layers().Collides(a, b)) sceneIgnoredLayers_.emplace_back(a, b);
            world_.SetLayerCollision(a, b, false);
        }
    }
}

std::shared_ptr<const TriangleMesh> PhysicsSystem::LoadMesh(const std::string& path) {
    // Only meshes that passed every check are cached, so a failed path is read and reported again
    // on the next request.
    if (auto it = meshes_.find(path); it != meshes_.end()) return it->second;
    std::string error;
    auto json = runtime_.content().ReadJson(path, &error);
    if (!json) {
        Debug::LogError("Mesh " + path + ": " + error);
        return nullptr;
    }
    auto mesh = std::make_shared<TriangleMesh>();
    const auto& j = *json;
    auto fail = [&](const std::string& what) {
        Debug::LogError("Mesh " + path + ": " + what);
        return nullptr;
    };
    if (!j.is_object() || !j.contains("vertices") || !j["vertices"].is_array())
        return fail("\"vertices\" is missing");
    if (!j.contains("triangles") || !j["triangles"].is_array()) return fail("\"triangles\" is missing");
    for (const auto& v : j["vertices"]) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            return fail("a vertex is not [x, y, z]");
        }
        mesh->vertices.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
    }
    // Runs after the vertices are complete, since each index is checked against their count: with
    // 8 vertices, 0 to 7 pass.
    for (const auto& i : j["triangles"]) {
        if (!i.is_number_integer()) return fail("a triangle index is not an integer");
        int index = i.get<int>();
        if (index < 0 || size_t(index) >= mesh->vertices.size())
            return fail("a triangle index is out of range");
        mesh->indices.push_back(index);
    }
    // Three indices make a triangle, so 7 indices would leave one over and are refused, as is an
    // empty list.
    if (mesh->indices.empty() || mesh->indices.size() % 3 != 0) return fail("triangles must come in threes");
    meshes_[path] = mesh;
    return mesh;
}

}  // namespace kora::phys
