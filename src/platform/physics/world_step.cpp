// The fixed step and the trigger and contact events it produces.

#include <algorithm>

#include "platform/physics/world.h"
#include "platform/physics/world_internal.h"

namespace kora::phys {
namespace {

// A pair starts touching at zero distance; it stays touching while Bullet keeps any contact point for it
// (within its breaking threshold), so resting contacts do not flicker between enter and exit.
constexpr float kTouchDistance = 0.001f;

}  // namespace

void World::Step(float dt) {
    if (!(dt > 0)) return;
    if (pairsDirty_) RefreshPairs();
    SyncJoints();
    triggerEvents_.clear();
    contactEvents_.clear();
    for (Body& b : impl_->bodies) {
        btRigidBody* rb = b.alive && b.inWorld ? b.rigid() : nullptr;
        b.priorStepVelocity = b.preStepVelocity;
        b.preStepVelocity = rb ? FromBt(rb->getLinearVelocity()) : Vector3();
    }
    impl_->world->stepSimulation(dt, 0, dt);
    CollectEvents();
}

void World::CollectEvents() {
    auto& triggers = impl_->scratchTriggers;
    auto& contacts = impl_->scratchContacts;
    triggers.clear();
    contacts.clear();
    btDispatcher* dispatcher = impl_->world->getDispatcher();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const Body* a = WorldAccess::BodyOf(*this, m->getBody0());
        const Body* b = WorldAccess::BodyOf(*this, m->getBody1());
        if (a == nullptr || b == nullptr || !a->inWorld || !b->inWorld) continue;
        uint32_t ia = uint32_t(m->getBody0()->getUserIndex()), ib = uint32_t(m->getBody1()->getUserIndex());
        uint64_t key = PairKey(ia, ib);
        bool touching = false;
        for (int p = 0; p < points; ++p)
            touching = touching || m->getContactPoint(p).getDistance() <= kTouchDistance;
        bool isTrigger = a->desc.trigger || b->desc.trigger;
        auto& previous = isTrigger ? impl_->triggerPairs : impl_->contactPairs;
        bool wasTouching = std::binary_search(previous.begin(), previous.end(), key);
        if (!wasTouching && !touching) continue;
        (isTrigger ? triggers : contacts).push_back(key);
        if (wasTouching || isTrigger) continue;
        // A new solid contact: report it once per pair.
        bool reported = false;
        for (const ContactEvent& e : contactEvents_)
            reported = reported || PairKey(e.a.index, e.b.index) == key;
        if (reported) continue;
        ContactEvent e;
        e.a = {ia, a->generation};
        e.b = {ib, b->generation};
        // Fast bodies are slowed by a predictive contact one step before the contact exists: the impact
        // velocity is the larger of the last two steps'.
        Vector3 now = a->preStepVelocity - b->preStepVelocity;
        Vector3 prior = a->priorStepVelocity - b->priorStepVelocity;
        e.relativeVelocity = prior.sqrMagnitude() > now.sqrMagnitude() ? prior : now;
        for (int p = 0; p < points && e.pointCount < 4; ++p) {
            const btManifoldPoint& cp = m->getContactPoint(p);
            e.points[e.pointCount++] = {FromBt(cp.getPositionWorldOnB()), FromBt(cp.m_normalWorldOnB),
                                        float(cp.getDistance())};
        }
        contactEvents_.push_back(e);
    }

    std::sort(triggers.begin(), triggers.end());
    triggers.erase(std::unique(triggers.begin(), triggers.end()), triggers.end());
    std::sort(contacts.begin(), contacts.end());
    contacts.erase(std::unique(contacts.begin(), contacts.end()), contacts.end());

    // Trigger enters and exits are the difference between the previous and the current touching set.
    auto event = [&](uint64_t key, bool enter) {
        uint32_t x = uint32_t(key >> 32), y = uint32_t(key);
        const Body& bx = impl_->bodies[x];
        const Body& by = impl_->bodies[y];
        BodyId idx{x, bx.generation}, idy{y, by.generation};
        if (bx.desc.trigger) {
            triggerEvents_.push_back({idx, idy, enter});
        } else {
            triggerEvents_.push_back({idy, idx, enter});
        }
    };
    const auto& before = impl_->triggerPairs;
    size_t i = 0, j = 0;
    while (i < before.size() || j < triggers.size()) {
        if (j == triggers.size() || (i < before.size() && before[i] < triggers[j])) {
            event(before[i++], false);
        } else if (i == before.size() || triggers[j] < before[i]) {
            event(triggers[j++], true);
        } else {
            ++i;
            ++j;
        }
    }
    impl_->triggerPairs.swap(triggers);
    impl_->contactPairs.swap(contacts);
}

}  // namespace kora::phys
