/*
 * Wraps a Bullet dynamics world behind generation-checked ids. Each slot holds a body's
 * description, shape and Bullet object, and the object's user index leads from Bullet back to the
 * slot. Broadphase and dispatcher ask one shared pair rule. A change that may forbid a pair sets
 * pairsDirty_, and RefreshPairs then drops the pairs no longer allowed; a change that may allow
 * one puts the body in again, so that the broadphase finds the pair. Setters on dead ids do
 * nothing, and getters return defaults.
 */
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/world_internal.h"

namespace kora::phys {
namespace {

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Besides finite parts this asks for a length above about 1e-6, because a zero quaternion has no
// direction to normalise. Unit length is not required.
bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
}

// Makes any number usable as a shape size: -2 becomes 2, 0 becomes 0.001, and NaN or infinity
// becomes the fallback.
float Positive(float v, float fallback) {
    if (!std::isfinite(v)) return fallback;
    v = std::fabs(v);
    return v < 1e-3f ? 1e-3f : v;
}

}  // namespace

// Finds the slot of a Bullet object by its user index, which is -1 until one is set. The final
// pointer comparison rejects an object that the slot no longer holds, so an old index cannot lead
// to another body.
const World::Body* WorldAccess::BodyOf(const World& world, const btCollisionObject* object) {
    if (object == nullptr) return nullptr;
    const auto& bodies = world.impl_->bodies;
    int index = object->getUserIndex();
    if (index < 0 || size_t(index) >= bodies.size()) return nullptr;
    const World::Body& b = bodies[size_t(index)];
    return b.alive && b.object.get() == object ? &b : nullptr;
}

// Bullet calls this when two bounds start to overlap, which can already happen while a body is
// being added. The client pointer of a proxy is its collision object; a pair with an unknown
// object is refused.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto a = WorldAccess::BodyOf(world_, static_cast<const btCollisionObject*>(p0->m_clientObject));
    auto b = WorldAccess::BodyOf(world_, static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a != nullptr && b != nullptr && WorldAccess::PairAllowed(world_, *a, *b);
}

// Asks the rule again for pairs already in the cache, so a pair that has just been forbidden is
// refused even before RefreshPairs drops it.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    auto ba = WorldAccess::BodyOf(world_, a);
    auto bb = WorldAccess::BodyOf(world_, b);
    return ba != nullptr && bb != nullptr && WorldAccess::PairAllowed(world_, *ba, *bb);
}

World::Impl::Impl(const World& owner) : dispatcher(&config, owner), filter(owner) {
    // Bullet keeps raw pointers to these helpers, so they have to outlive the world. The filter is
    // installed before any body is added, since pairs found earlier would not have passed through
    // it.
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->getPairCache()->setOverlapFilterCallback(&filter);
}

World::Impl::~Impl() {
    // Constraints refer to their rigid bodies, so they go first, then the bodies leave the world,
    // and the world goes last while its broadphase and dispatcher still exist.
    for (Joint& j : joints) {
        if (j.constraint) world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    for (Body& b : bodies) {
        if (b.inWorld) {
            if (btRigidBody* rb = b.rigid()) {
                world->removeRigidBody(rb);
            } else {
                world->removeCollisionObject(b.object.get());
            }
        }
    }
    world.reset();
}

World::World() : impl_(std::make_unique<Impl>(*this)) {
    // Hands our gravity to Bullet, which would otherwise start with its own default of -10 along
    // Y.
    SetGravity(gravity_);
}

World::~World() = default;

// Resolves a handle to its slot, or to null for an empty, out-of-range or outdated one. After a
// slot is reused the index still fits but the generation differs, so an old id never reaches the
// new body.
World::Body* World::Find(BodyId id) {
    if (!id.valid() || id.index >= impl_->bodies.size()) return nullptr;
    Body& b = impl_->bodies[id.index];
    return b.alive && b.generation == id.generation ? &b : nullptr;
}

const World::Body* World::Find(BodyId id) const {
    return const_cast<World*>(this)->Find(id);
}

// The one rule for whether two bodies may interact. It is symmetric and reads only current state,
// so each change to a layer, trigger flag, kind, ignored pair or joint has to be followed by a
// refresh of the cached pairs.
bool World::PairAllowed(const Body& a, const Body& b) const {
    if (&a == &b || !a.inWorld || !b.inWorld) return false;
    if (!layers_.Collides(a.desc.layer, b.desc.layer)) return false;
    // The user index equals the slot index, so these keys match the ones made from BodyId::index
    // in IgnoreCollision.
    uint32_t ia = uint32_t(a.object->getUserIndex()), ib = uint32_t(b.object->getUserIndex());
    if (!impl_->ignored.empty() && impl_->ignored.count(PairKey(ia, ib)) != 0) return false;
    if (!impl_->jointed.empty() && impl_->jointed.count(PairKey(ia, ib)) != 0) return false;
    BodyKind ka = a.desc.kind, kb = b.desc.kind;
    // One non-static side is enough for a trigger pair, so a character or a kinematic body can
    // meet a static trigger, while two static bodies never pair.
    if (a.desc.trigger || b.desc.trigger) return ka != BodyKind::Static || kb != BodyKind::Static;
    // Solid pairs only matter when something is simulated; controllers block each other by sweeps.
    return ka == BodyKind::Dynamic || kb == BodyKind::Dynamic;
}

// Builds the Bullet shape and writes the corrected sizes back into the description, so Shape()
// reports what is really simulated. Returns null for a mesh with missing or broken data; bad box,
// sphere and capsule sizes are repaired instead.
std::unique_ptr<btCollisionShape> WorldAccess::BuildShape(World::Body& body) {
    ShapeDesc& s = body.desc.shape;
    switch (s.type) {
        case ShapeType::Box:
            s.halfExtents = {Positive(s.halfExtents.x, 0.5f), Positive(s.halfExtents.y, 0.5f),
                             Positive(s.halfExtents.z, 0.5f)};
            return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        case ShapeType::Sphere:
            s.radius = Positive(s.radius, 0.5f);
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeType::Capsule: {
            s.radius = Positive(s.radius, 0.5f);
            // Bullet's capsule height leaves out the round caps. Radius 0.5 and height 2 give a
            // cylinder of 1; height 0.6 is first raised to 1, which gives a cylinder of 0 and so a
            // sphere.
            s.height = std::max(Positive(s.height, 2.0f), 2.0f * s.radius);
            float cylinder = s.height - 2.0f * s.radius;
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            s.axis = 1;
            return std::make_unique<btCapsuleShape>(s.radius, cylinder);
        }
        case ShapeType::Mesh: {
            if (!s.mesh || s.mesh->indices.size() < 3 || s.mesh->indices.size() % 3 != 0) return nullptr;
            const auto& verts = s.mesh->vertices;
            // Bullet reads vertices through these indices without a bounds check, so one bad index
            // rejects the whole mesh.
            for (int i : s.mesh->indices) {
                if (i < 0 || size_t(i) >= verts.size()) return nullptr;
            }
            // Bullet's mesh shape points into these buffers instead of copying them, so the scaled
            // vertices and the indices live in the body and must stay unchanged as long as the
            // shape exists.
            body.meshVertices.clear();
            body.meshVertices.reserve(verts.size() * 3);
            for (const Vector3& v : verts) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return nullptr;
                body.meshVertices.push_back(v.x * s.scale.x);
                body.meshVertices.push_back(v.y * s.scale.y);
                body.meshVertices.push_back(v.z * s.scale.z);
            }
            body.meshIndices = s.mesh->indices;
            body.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                int(body.meshIndices.size() / 3), body.meshIndices.data(), int(3 * sizeof(int)),
                int(verts.size()), body.meshVertices.data(), int(3 * sizeof(btScalar)));
            return std::make_unique<btBvhTriangleMeshShape>(body.meshArray.get(), true);
        }
    }
    return nullptr;
}

// Makes a new Bullet object from the description, carrying over only the pose and the user index;
// velocities and gathered forces are gone. The old object is freed here, so the caller must take
// it out of the Bullet world first and add the new one afterwards.
void World::RebuildObject(Body& body) {
    btTransform pose = body.object ? body.object->getWorldTransform() : btTransform::getIdentity();
    int index = body.object ? body.object->getUserIndex() : -1;
    const BodyDesc& d = body.desc;
    if (d.kind == BodyKind::Dynamic || d.kind == BodyKind::Kinematic) {
        bool dynamic = d.kind == BodyKind::Dynamic;
        // Bullet treats mass 0 as immovable, so a dynamic body gets at least 1e-4 and a kinematic
        // one exactly 0.
        btScalar mass = dynamic ? std::max(d.mass, 1e-4f) : 0;
        btVector3 inertia(0, 0, 0);
        if (dynamic) body.shape->calculateLocalInertia(mass, inertia);
        // There is no motion state, so poses are read from and written to the object's own world
        // transform.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body.shape.get(), inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = 0.6f;
        auto rb = std::make_unique<btRigidBody>(info);
        if (dynamic) {
            // Small fast bodies (projectiles) sweep a sphere so they do not tunnel through thin walls.
            btVector3 lo, hi;
            body.shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 ext = hi - lo;
            btScalar smallest = std::min(ext.x(), std::min(ext.y(), ext.z()));
            // The sweep starts once a body moves more than half its smallest extent in a step. A
            // sphere of radius 0.1 has extent 0.2, hence a threshold of 0.1 and a swept radius of
            // 0.08, which stays inside the body.
            rb->setCcdMotionThreshold(smallest * 0.5f);
            rb->setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Kept from sleeping, because SetPose wakes only dynamic bodies.
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
        // Bullet keeps (1 - damping)^dt of the velocity over a step, so a drag of 1 becomes a
        // damping of about 0.632, whatever the step length.
        rb->setDamping(1.0f - std::exp(-std::max(body.drag, 0.0f)),
                       1.0f - std::exp(-std::max(body.angularDrag, 0.0f)));
        body.object = std::move(rb);
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(body.shape.get());
        obj->setWorldTransform(pose);
        // A character is a plain collision object without a rigid body, so velocity and force
        // calls have nothing to act on.
        if (d.kind == BodyKind::Character) {
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            obj->setActivationState(DISABLE_DEACTIVATION);
        } else {
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        }
        body.object = std::move(obj);
    }
    if (d.trigger) {
        // Overlaps are still detected, but the solver no longer pushes the bodies apart.
        body.object->setCollisionFlags(body.object->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (d.kind == BodyKind::Static) body.object->setActivationState(DISABLE_DEACTIVATION);
    }
    // A new object starts at -1, and BodyOf would not find its slot without the old index.
    body.object->setUserIndex(index);
}

void World::AddToWorld(Body& body) {
    if (body.inWorld) return;
    body.inWorld = true;  // before adding: the filter sees the body as present
    if (btRigidBody* rb = body.rigid()) {
        // The masks let everything through; the installed filter alone decides about pairs.
        impl_->world->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Has to follow addRigidBody, which gives a dynamic body the world's gravity and would
        // overwrite an earlier setting.
        if (!body.desc.useGravity || body.desc.kind != BodyKind::Dynamic) {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        } else {
            rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(ToBt(gravity_));
        }
    } else {
        impl_->world->addCollisionObject(body.object.get(), btBroadphaseProxy::DefaultFilter,
                                         btBroadphaseProxy::AllFilter);
    }
}

// Takes a body out for good or until it is enabled again, and forgets its tracked pairs. Trigger
// pairs become exit events when a list is given; contact pairs are dropped without an event. Readd
// calls RemoveObject instead, because it must keep both.
void World::RemoveFromWorld(Body& body, std::vector<TriggerEvent>* exits) {
    if (!body.inWorld) return;
    RemoveObject(body);
    body.inWorld = false;
    uint32_t index = uint32_t(body.object->getUserIndex());
    auto dropPairs = [&](std::vector<uint64_t>& pairs, bool report) {
        auto it = std::remove_if(pairs.begin(), pairs.end(), [&](uint64_t key) {
            // A key packs two slot indices into its high and low 32 bits: 0x0000000200000005
            // stands for bodies 2 and 5.
            uint32_t a = uint32_t(key >> 32), b = uint32_t(key);
            if (a != index && b != index) return false;
            if (report && exits != nullptr) {
                uint32_t other = a == index ? b : a;
                const Body& o = impl_->bodies[other];
                BodyId self{index, body.generation}, otherId{other, o.generation};
                // When both bodies are triggers, the one being removed is named as the trigger
                // side.
                if (body.desc.trigger) {
                    exits->push_back({self, otherId, false});
                } else {
                    exits->push_back({otherId, self, false});
                }
            }
            return true;
        });
        pairs.erase(it, pairs.end());
    };
    dropPairs(impl_->triggerPairs, true);
    dropPairs(impl_->contactPairs, false);
}

// Checks everything before it takes a slot, so a refused body leaves no trace and gives an invalid
// id. Refused are non-static meshes, unusable poses and broken mesh data; an invalid layer is only
// replaced by 0.
BodyId World::CreateBody(const BodyDesc& desc) {
    Body body;
    body.desc = desc;
    if (!LayerMatrix::Valid(body.desc.layer)) body.desc.layer = 0;
    if (desc.shape.type == ShapeType::Mesh && desc.kind != BodyKind::Static) return {};
    // Non-finite poses would poison the broadphase tree.
    if (!Finite(desc.position) || !Finite(desc.rotation)) return {};
    body.shape = WorldAccess::BuildShape(body);
    if (!body.shape) return {};

    uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
        // The slot's generation was raised when its last body was destroyed; keeping it here is
        // what makes older ids fail.
        body.generation = impl_->bodies[index].generation;
    } else {
        index = uint32_t(impl_->bodies.size());
        impl_->bodies.emplace_back();
    }
    Body& slot = impl_->bodies[index];
    // Moving keeps the heap buffers in place, so a mesh shape built on the local body still points
    // at valid data.
    slot = std::move(body);
    slot.alive = true;
    slot.object.reset();
    RebuildObject(slot);
    // Index and pose come before AddToWorld: the filter finds the slot by the index, and the
    // broadphase takes its bounds from the pose.
    slot.object->setUserIndex(int(index));
    slot.object->setWorldTransform(ToBt(desc.position, desc.rotation));
    // Bullet derives a kinematic body's velocity from the change since this pose. Left at the
    // origin, it would give a large false velocity in the first step.
    if (btRigidBody* rb = slot.rigid()) rb->setInterpolationWorldTransform(slot.object->getWorldTransform());
    AddToWorld(slot);
    ++liveCount_;
    return {index, slot.generation};
}

// Frees the slot for reuse after removing whatever still refers to the body: Bullet's entry,
// tracked pairs, joints and ignored pairs. A stale id does nothing, so destroying twice is
// harmless.
void World::DestroyBody(BodyId id, std::vector<TriggerEvent>* exits) {
    Body* b = Find(id);
    if (b == nullptr) return;
    RemoveFromWorld(*b, exits);
    // A joint's constraint refers to the rigid body, so it has to go before the slot is cleared
    // below.
    for (uint32_t j = 0; j < impl_->joints.size(); ++j) {
        const Joint& joint = impl_->joints[j];
        if (joint.alive && (joint.a == id || joint.b == id)) DestroyJoint({j, joint.generation});
    }
    // Ignored pairs are stored by slot index without a generation; one left behind would apply to
    // the next body in this slot.
    for (auto it = impl_->ignored.begin(); it != impl_->ignored.end();) {
        if (uint32_t(*it >> 32) == id.index || uint32_t(*it) == id.index) {
            it = impl_->ignored.erase(it);
        } else {
            ++it;
        }
    }
    uint32_t next = b->generation + 1;
    *b = Body{};
    // Generation 0 means no body, so after 4294967295 the count goes on at 1.
    b->generation = next == 0 ? 1 : next;
    impl_->freeSlots.push_back(id.index);
    --liveCount_;
}

// A disabled body keeps its slot, id, pose and ignored pairs and only leaves the Bullet world, so
// enabling it is a plain add. Disabling ends its trigger pairs and reports them through `exits`.
void World::SetEnabled(BodyId id, bool enabled, std::vector<TriggerEvent>* exits) {
    Body* b = Find(id);
    if (b == nullptr || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        AddToWorld(*b);
    } else {
        RemoveFromWorld(*b, exits);
    }
}

bool World::Alive(BodyId id) const {
    return Find(id) != nullptr;
}
bool World::Enabled(BodyId id) const {
    const Body* b = Find(id);
    return b != nullptr && b->enabled;
}

// Teleports without touching the velocity. A non-finite pose is dropped and the body stays where
// it was.
void World::SetPose(BodyId id, Vector3 position, Quaternion rotation) {
    Body* b = Find(id);
    if (b == nullptr || !Finite(position) || !Finite(rotation)) return;
    btTransform t = ToBt(position, rotation);
    b->object->setWorldTransform(t);
    if (btRigidBody* rb = b->rigid()) {
        // Both poses move together, so Bullet does not read the jump as motion.
        rb->setInterpolationWorldTransform(t);
        if (b->desc.kind == BodyKind::Dynamic) rb->activate(true);
    }
    // Refreshes the bounds now, so a query before the next step finds the body at its new place.
    if (b->inWorld) impl_->world->updateSingleAabb(b->object.get());
}

// A dead id gives the zero vector, which looks like a body at the origin; use Alive to tell them
// apart.
Vector3 World::Position(BodyId id) const {
    const Body* b = Find(id);
    return b ? FromBt(b->object->getWorldTransform().getOrigin()) : Vector3();
}

Quaternion World::Rotation(BodyId id) const {
    const Body* b = Find(id);
    return b ? FromBt(b->object->getWorldTransform().getRotation()) : Quaternion();
}

void World::Readd(Body& body) {
    // A new broadphase proxy: pairs that a filter change now allows are found again at the next step.
    // Tracked trigger and contact pairs are kept, so a pair still touching reports nothing.
    if (!body.inWorld) return;
    RemoveObject(body);
    body.inWorld = false;
    AddToWorld(body);
}

// Replaces the shape under the same id and pose. Meshes are refused, and tracked pairs survive
// because the body is taken out with RemoveObject alone.
void World::SetShape(BodyId id, const ShapeDesc& shape) {
    Body* b = Find(id);
    if (b == nullptr || shape.type == ShapeType::Mesh) return;
    bool wasIn = b->inWorld;
    if (wasIn) {
        RemoveObject(*b);
        b->inWorld = false;
    }
    ShapeDesc old = b->desc.shape;
    b->desc.shape = shape;
    auto made = WorldAccess::BuildShape(*b);
    if (!made) {
        // BuildShape works on the stored description, so the old one is put back when no shape
        // comes of it.
        b->desc.shape = old;
    } else {
        // The object must point at the new shape before the old one is freed a few lines below.
        b->object->setCollisionShape(made.get());
        if (btRigidBody* rb = b->rigid(); rb && b->desc.kind == BodyKind::Dynamic) {
            btVector3 inertia(0, 0, 0);
            // Inertia depends on the shape, so it is computed anew for the same mass; the old
            // value would make the body turn as if it still had its former size.
            made->calculateLocalInertia(rb->getMass(), inertia);
            rb->setMassProps(rb->getMass(), inertia);
        }
        b->shape = std::move(made);
    }
    if (wasIn) AddToWorld(*b);
}

const ShapeDesc* World::Shape(BodyId id) const {
    const Body* b = Find(id);
    return b ? &b->desc.shape : nullptr;
}

void World::SetLayer(BodyId id, int layer) {
    Body* b = Find(id);
    if (b == nullptr || !LayerMatrix::Valid(layer) || b->desc.layer == layer) return;
    b->desc.layer = layer;
    // A new layer can forbid some pairs and allow others, so the cache is marked for a check and
    // the body is also added again.
    pairsDirty_ = true;
    Readd(*b);
}

int World::Layer(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->desc.layer : 0;
}

void World::SetTrigger(BodyId id, bool trigger) {
    Body* b = Find(id);
    if (b == nullptr || b->desc.trigger == trigger) return;
    b->desc.trigger = trigger;
    int flags = b->object->getCollisionFlags();
    if (trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    b->object->setCollisionFlags(flags);
    if (trigger && b->desc.kind == BodyKind::Static) b->object->setActivationState(DISABLE_DEACTIVATION);
    pairsDirty_ = true;
    Readd(*b);
}

bool World::IsTrigger(BodyId id) const {
    const Body* b = Find(id);
    return b != nullptr && b->desc.trigger;
}

// A dead id reads as Static, so callers that act on static bodies need to ask Alive first, as
// AppendBodyGeometry does.
BodyKind World::Kind(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->desc.kind : BodyKind::Static;
}

uint32_t World::User(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->desc.user : 0;
}

void World::SetGroup(BodyId id, uint32_t group) {
    // The pair rule does not read the group, so no pairs need refreshing.
    if (Body* b = Find(id)) b->desc.group = group;
}

uint32_t World::Group(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->desc.group : 0;
}

// Switches a rigid body between simulated and owner-moved by replacing its Bullet object, so its
// velocity is lost. Static and character bodies have no rigid body and are left alone.
void World::SetKinematic(BodyId id, bool kinematic) {
    Body* b = Find(id);
    if (b == nullptr || b->rigid() == nullptr) return;
    BodyKind want = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (b->desc.kind == want) return;
    bool wasIn = b->inWorld;
    if (wasIn) {
        // Bullet holds a raw pointer to the object, so it leaves the world before RebuildObject
        // frees it.
        RemoveObject(*b);
        b->inWorld = false;
    }
    b->desc.kind = want;
    RebuildObject(*b);
    if (wasIn) AddToWorld(*b);
    pairsDirty_ = true;
}

void World::SetMass(BodyId id, float mass) {
    Body* b = Find(id);
    if (b == nullptr || !std::isfinite(mass) || mass <= 0) return;
    // Stored for a kinematic body too, so the mass is there when RebuildObject makes it dynamic.
    b->desc.mass = mass;
    btRigidBody* rb = b->rigid();
    if (rb == nullptr || b->desc.kind != BodyKind::Dynamic) return;
    btVector3 inertia(0, 0, 0);
    b->shape->calculateLocalInertia(mass, inertia);
    rb->setMassProps(mass, inertia);
    // Brings the world-space tensor in line with the new local inertia, so a torque applied before
    // the next step uses the new mass.
    rb->updateInertiaTensor();
}

void World::SetUseGravity(BodyId id, bool useGravity) {
    Body* b = Find(id);
    if (b == nullptr || b->desc.useGravity == useGravity) return;
    b->desc.useGravity = useGravity;
    btRigidBody* rb = b->rigid();
    // Outside the world only the stored flag changes; AddToWorld applies it later.
    if (rb == nullptr || !b->inWorld) return;
    if (useGravity && b->desc.kind == BodyKind::Dynamic) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(ToBt(gravity_));
        // A body asleep in mid-air would otherwise hang there, since sleeping bodies are not moved
        // by gravity.
        rb->activate(true);
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

void World::SetDrag(BodyId id, float drag, float angularDrag) {
    Body* b = Find(id);
    if (b == nullptr) return;
    // Negative or non-finite drag counts as none. The values are kept in the body so that
    // RebuildObject can apply them to a new object.
    b->drag = std::isfinite(drag) ? std::max(drag, 0.0f) : 0.0f;
    b->angularDrag = std::isfinite(angularDrag) ? std::max(angularDrag, 0.0f) : 0.0f;
    // Drag is per second: the fraction of velocity kept after one second is exp(-drag).
    if (btRigidBody* rb = b->rigid())
        rb->setDamping(1.0f - std::exp(-b->drag), 1.0f - std::exp(-b->angularDrag));
}

const btRigidBody* World::FindRigid(BodyId id) const {
    const Body* b = Find(id);
    return b != nullptr ? b->rigid() : nullptr;
}

Vector3 World::Velocity(BodyId id) const {
    const btRigidBody* rb = FindRigid(id);
    return rb ? FromBt(rb->getLinearVelocity()) : Vector3();
}

void World::SetVelocity(BodyId id, Vector3 velocity) {
    if (!Finite(velocity)) return;
    btRigidBody* rb = FindDynamic(id);
    if (rb == nullptr) return;
    rb->setLinearVelocity(ToBt(velocity));
    rb->activate(true);
}

Vector3 World::AngularVelocity(BodyId id) const {
    const btRigidBody* rb = FindRigid(id);
    return rb ? FromBt(rb->getAngularVelocity()) : Vector3();
}

void World::SetAngularVelocity(BodyId id, Vector3 velocity) {
    if (!Finite(velocity)) return;
    btRigidBody* rb = FindDynamic(id);
    if (rb == nullptr) return;
    rb->setAngularVelocity(ToBt(velocity));
    rb->activate(true);
}

// The gate for calls that change motion: dead, static, kinematic and character bodies give null,
// and the caller then does nothing.
btRigidBody* World::FindDynamic(BodyId id) {
    Body* b = Find(id);
    return b != nullptr && b->desc.kind == BodyKind::Dynamic ? b->rigid() : nullptr;
}

// Forces gather until the next step, while impulses and velocity changes act at once. With mass 2,
// a step of 0.02 and a value of 10, the speed gained is 0.1 for Force, 0.2 for Acceleration, 5 for
// Impulse and 10 for VelocityChange.
void World::AddForce(BodyId id, Vector3 force, ForceMode mode) {
    if (!Finite(force)) return;
    btRigidBody* rb = FindDynamic(id);
    if (rb == nullptr) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rb->applyCentralForce(f * rb->getMass());
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rb->setLinearVelocity(rb->getLinearVelocity() + f);
            break;
    }
    rb->activate(true);
}

void World::AddForceAtPosition(BodyId id, Vector3 force, Vector3 position, ForceMode mode) {
    if (!Finite(force) || !Finite(position)) return;
    btRigidBody* rb = FindDynamic(id);
    if (rb == nullptr) return;
    // The lever arm from the centre of mass, in world axes. A force that does not point along it
    // also turns the body.
    btVector3 rel = ToBt(position) - rb->getCenterOfMassPosition();
    btVector3 f = ToBt(force);
    // Scaling by mass cancels the later division by it, so the linear change is the same for heavy
    // and light bodies; the spin still depends on the inertia.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= rb->getMass();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        rb->applyForce(f, rel);
    } else {
        rb->applyImpulse(f, rel);
    }
    rb->activate(true);
}

void World::AddTorque(BodyId id, Vector3 torque, ForceMode mode) {
    if (!Finite(torque)) return;
    btRigidBody* rb = FindDynamic(id);
    if (rb == nullptr) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            rb->applyTorque(t);
            break;
        case ForceMode::Impulse:
            rb->applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse tensor gives the world inertia, so the resulting angular
            // acceleration is `torque` itself, whatever the mass or shape.
            rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange:
            rb->setAngularVelocity(rb->getAngularVelocity() + t);
            break;
    }
    rb->activate(true);
}

bool World::IsSleeping(BodyId id) const {
    const Body* b = Find(id);
    btRigidBody* rb = b ? b->rigid() : nullptr;
    return rb != nullptr && b->desc.kind == BodyKind::Dynamic && rb->getActivationState() == ISLAND_SLEEPING;
}

void World::Sleep(BodyId id) {
    btRigidBody* rb = FindDynamic(id);
    if (rb == nullptr) return;
    // Cleared first, so the body does not carry on with its old motion when something wakes it.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
}

void World::WakeUp(BodyId id) {
    Body* b = Find(id);
    btRigidBody* rb = b ? b->rigid() : nullptr;
    if (rb != nullptr && b->desc.kind == BodyKind::Dynamic) rb->activate(true);
}

// Stores the value for bodies added later and updates those already in the world. Bodies that are
// kinematic or have gravity turned off keep zero.
void World::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) return;
    gravity_ = gravity;
    impl_->world->setGravity(ToBt(gravity));
    for (Body& b : impl_->bodies) {
        btRigidBody* rb = b.alive ? b.rigid() : nullptr;
        if (rb && b.inWorld && b.desc.kind == BodyKind::Dynamic && b.desc.useGravity) {
            // Bullet's own setGravity passes over sleeping bodies, so each one is set here and
            // woken to react.
            rb->setGravity(ToBt(gravity));
            rb->activate(true);
        }
    }
}

void World::SetLayerCollision(int a, int b, bool collide) {
    if (layers_.Collides(a, b) == collide) return;
    layers_.SetCollision(a, b, collide);
    pairsDirty_ = true;
    if (!collide) return;
    // Bodies that already overlap would not be noticed again by the broadphase, so those on either
    // layer get new proxies. Forbidding needs no such walk, as RefreshPairs drops the pairs.
    for (Body& body : impl_->bodies) {
        if (body.alive && (body.desc.layer == a || body.desc.layer == b)) Readd(body);
    }
}

void World::IgnoreCollision(BodyId a, BodyId b, bool ignore) {
    if (Find(a) == nullptr || Find(b) == nullptr || a == b) return;
    uint64_t key = PairKey(a.index, b.index);
    if (ignore) {
        impl_->ignored.insert(key);
        pairsDirty_ = true;
    } else if (impl_->ignored.erase(key) != 0) {
        // Adding one of the two again is enough, since the pair is found from either side.
        Readd(*Find(a));
    }
}

bool World::IsIgnored(BodyId a, BodyId b) const {
    if (Find(a) == nullptr || Find(b) == nullptr) return false;
    return impl_->ignored.count(PairKey(a.index, b.index)) != 0;
}

// Drops cached pairs that the rule no longer allows. It cannot bring back pairs the cache lacks;
// Readd is for those.
void World::RefreshPairs() {
    pairsDirty_ = false;
    btOverlappingPairCache* cache = impl_->world->getPairCache();
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    // Runs from the end because a removal moves the last pair into the gap. Going down, that pair
    // has already been checked; going up, it would be skipped.
    for (int i = pairs.size() - 1; i >= 0; --i) {
        btBroadphasePair& p = pairs[i];
        if (!impl_->filter.needBroadphaseCollision(p.m_pProxy0, p.m_pProxy1)) {
            cache->removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, &impl_->dispatcher);
        }
    }
}

// Counts slots, dead ones included, not live bodies. Walk from 0 to this value and pass each index
// to IdAt, which gives an invalid id for a dead slot.
uint32_t World::capacity() const {
    return uint32_t(impl_->bodies.size());
}

BodyId World::IdAt(uint32_t index) const {
    if (index >= impl_->bodies.size() || !impl_->bodies[index].alive) return {};
    return {index, impl_->bodies[index].generation};
}

}  // namespace kora::phys
