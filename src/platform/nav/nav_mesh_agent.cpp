/*
 * Connects an agent component to the crowd simulation reached through NavigationService. Enabling
 * registers the agent, and crowdId_ is its handle in the crowd, negative while it has no place
 * there. The getters pass that handle on, and without a crowd fall back to the transform, a stored
 * status or a zero value. SetDestination and Warp try to get an unplaced agent placed before they
 * act.
 */
#include "platform/nav/nav_mesh_agent.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/nav/crowd.h"
#include "platform/nav/navigation_service.h"

namespace kora {

KORA_COMPONENT(NavMeshAgent) {
    d.Field("speed", &NavMeshAgent::speed);
    d.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    d.Field("acceleration", &NavMeshAgent::acceleration);
    d.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    d.Field("updatePosition", &NavMeshAgent::updatePosition);
    d.Field("updateRotation", &NavMeshAgent::updateRotation);
}

void NavMeshAgent::OnEnable() {
    runtime().Service<nav::NavigationService>().Register(*this);
}

void NavMeshAgent::OnDisable() {
    // The service may already be gone while the runtime shuts down.
    if (auto* service = runtime().FindService<nav::NavigationService>()) service->Unregister(*this);
    crowdId_ = -1;
}

// Null when the agent has no place in the crowd, or the service or crowd is missing. A result that
// is not null therefore also means crowdId_ is not negative.
nav::Crowd* NavMeshAgent::OnCrowd() const {
    if (crowdId_ < 0) return nullptr;
    auto* service = runtime().FindService<nav::NavigationService>();
    return service ? service->crowd() : nullptr;
}

// Does more than test: an enabled agent without a crowd place is placed here, on demand.
bool NavMeshAgent::Ready(const char* operation) {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(
            Format("NavMeshAgent '{0}': {1} needs an active and enabled agent", name(), operation));
        return false;
    }
    auto& service = runtime().Service<nav::NavigationService>();
    service.crowd();  // builds the scene's mesh if this is the first use
    return crowdId_ >= 0 || service.Place(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!Ready("SetDestination")) {
        lastStatus_ = NavMeshPathStatus::PathInvalid;
        return false;
    }
    return OnCrowd()->SetDestination(crowdId_, target);
}

Vector3 NavMeshAgent::destination() const {
    nav::Crowd* crowd = OnCrowd();
    return crowd ? crowd->destination(crowdId_) : transform().position();
}

Vector3 NavMeshAgent::velocity() const {
    nav::Crowd* crowd = OnCrowd();
    return crowd ? crowd->velocity(crowdId_) : Vector3{};
}

float NavMeshAgent::remainingDistance() const {
    nav::Crowd* crowd = OnCrowd();
    return crowd ? crowd->remainingDistance(crowdId_) : 0.0f;
}

// Off the crowd lastStatus_ answers, which is why a refused SetDestination records PathInvalid
// there.
NavMeshPathStatus NavMeshAgent::pathStatus() const {
    nav::Crowd* crowd = OnCrowd();
    return crowd ? crowd->pathStatus(crowdId_) : lastStatus_;
}

bool NavMeshAgent::hasPath() const {
    nav::Crowd* crowd = OnCrowd();
    return crowd && crowd->hasPath(crowdId_);
}

Vector3 NavMeshAgent::nextPosition() const {
    nav::Crowd* crowd = OnCrowd();
    return crowd ? crowd->position(crowdId_) : transform().position();
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (!isActiveAndEnabled()) return false;
    auto& service = runtime().Service<nav::NavigationService>();
    nav::Crowd* crowd = service.crowd();
    if (crowd == nullptr) {
        Ready("Warp");  // logs why
        return false;
    }
    if (crowdId_ < 0) {
        // Place is given the agent but no position, so the transform carries the requested one and
        // is put back if placing fails.
        Vector3 previous = transform().position();
        transform().SetPosition(position);
        if (service.Place(*this)) return true;
        transform().SetPosition(previous);
        return false;
    }
    if (!crowd->Warp(crowdId_, position)) return false;
    if (updatePosition) {
        transform().SetPosition(crowd->position(crowdId_));
        // Read back from the transform, so a later comparison starts from the value the transform
        // itself reports.
        lastPosition_ = transform().position();
    }
    return true;
}

void NavMeshAgent::ResetPath() {
    if (nav::Crowd* crowd = OnCrowd()) crowd->ResetPath(crowdId_);
}

}  // namespace kora
