#include "platform/physics/character_motor.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/world.h"

namespace kora::phys {
namespace {

constexpr int kSlideIterations = 5;
constexpr float kTiny = 1e-5f;

}  // namespace

int CharacterMotor::Move(World& world, BodyId body, Vector3 displacement, const MotorSettings& settings,
                         bool grounded) {
    if (!world.Alive(body) || !std::isfinite(displacement.x) || !std::isfinite(displacement.y) ||
        !std::isfinite(displacement.z)) {
        return kCollidedNone;
    }
    gap_ = std::clamp(settings.skinWidth, 0.001f, 0.02f);
    cosLimit_ = std::cos(std::clamp(settings.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
    Vector3 start = Depenetrate(world, body, world.Position(body));

    bool horizontal = displacement.x * displacement.x + displacement.z * displacement.z > kTiny * kTiny;
    float stepUp = grounded && horizontal ? std::max(settings.stepOffset, 0.0f) : 0.0f;
    int flags = 0;
    Landing landing;
    Vector3 end = MoveOnce(world, body, start, displacement, stepUp, flags, landing);
    // A step that lands on a slope too steep to stand on, or on something higher than the step offset (the
    // rounded bottom rides up an edge), is no step: move again without it.
    const ShapeDesc* shape = world.Shape(body);
    float feet = start.y - (shape != nullptr ? shape->height * 0.5f : 0.0f);
    if (stepUp > 0 && ((landing.steep && !landing.walkable) || landing.contactY > feet + stepUp + 0.01f)) {
        flags = 0;
        landing = {};
        end = MoveOnce(world, body, start, displacement, 0.0f, flags, landing);
    }
    world.SetPose(body, end, Quaternion::identity);
    return flags;
}

Vector3 CharacterMotor::MoveOnce(World& world, BodyId body, Vector3 pos, Vector3 displacement, float stepUp,
                                 int& flags, Landing& landing) const {
    const Vector3 up = Vector3::up;
    float raised = 0;
    if (stepUp > 0) {
        Vector3 before = pos;
        int ignored = 0;
        Landing none;
        pos = Slide(world, body, pos, up * stepUp, Phase::Up, ignored, none);
        raised = pos.y - before.y;
        pos = {before.x, pos.y, before.z};
    }
    if (displacement.y > 0) pos = Slide(world, body, pos, up * displacement.y, Phase::Up, flags, landing);
    Vector3 horizontal(displacement.x, 0, displacement.z);
    if (horizontal.sqrMagnitude() > kTiny * kTiny)
        pos = Slide(world, body, pos, horizontal, Phase::Side, flags, landing);
    // Back down by the step height and the fall; with neither, a short probe keeps a standing character
    // grounded.
    float down = std::max(raised + std::max(0.0f, -displacement.y), kTiny * 10);
    pos = Slide(world, body, pos, -up * down, Phase::Down, flags, landing);
    return pos;
}

Vector3 CharacterMotor::Slide(World& world, BodyId body, Vector3 pos, Vector3 motion, Phase phase, int& flags,
                              Landing& landing) const {
    const Vector3 original = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        float length = motion.magnitude();
        if (length < kTiny) break;
        Vector3 dir = motion / length;
        QueryHit hit;
        // Sweep one contact offset further than the motion, so surfaces within the gap count as touched.
        if (!world.SweepBody(body, pos, pos + dir * (length + gap_), hit)) {
            pos += motion;
            break;
        }
        float travel = std::clamp(hit.distance - gap_, 0.0f, length);
        pos += dir * travel;
        Vector3 n = hit.normal;
        bool walkable = n.y >= cosLimit_ || (phase == Phase::Down && n.y > 0 && OnLedge(world, pos, hit));
        if (n.y < -0.1f) {
            flags |= kCollidedAbove;
        } else if (phase == Phase::Down && n.y > 0.1f) {
            flags |= kCollidedBelow;
        } else if (!walkable) {
            flags |= kCollidedSides;
        }
        if (phase == Phase::Down) {
            landing.contactY = std::max(landing.contactY, hit.point.y);
            if (walkable) {
                landing.walkable = true;
                break;  // standing: no sliding on walkable ground
            }
            landing.steep = true;
        }
        Vector3 remaining = motion - dir * travel;
        // Going sideways, a steep slope is a wall: its normal loses the part that would lift the capsule.
        if (phase == Phase::Side && !walkable && n.y > 0) {
            Vector3 flat(n.x, 0, n.z);
            if (flat.sqrMagnitude() > kTiny) n = flat.normalized();
        }
        motion = remaining - n * Vector3::Dot(remaining, n);
        if (Vector3::Dot(motion, original) <= 0) break;  // never slide back against the request
    }
    world.SetPose(body, pos, Quaternion::identity);
    return pos;
}

bool CharacterMotor::OnLedge(const World& world, Vector3 pos, const QueryHit& hit) const {
    // The rounded bottom meets a step's edge at a steep angle; the face under the edge decides.
    Vector3 inward(pos.x - hit.point.x, 0, pos.z - hit.point.z);
    Vector3 probe = hit.point + inward.normalized() * 0.02f + Vector3::up * 0.05f;
    QueryHit face;
    if (!world.Raycast(probe, Vector3::down, 0.1f, face, kAllLayers, QueryTriggerInteraction::Ignore)) {
        probe = hit.point - inward.normalized() * 0.02f + Vector3::up * 0.05f;
        if (!world.Raycast(probe, Vector3::down, 0.1f, face, kAllLayers, QueryTriggerInteraction::Ignore))
            return false;
    }
    return face.normal.y >= cosLimit_;
}

Vector3 CharacterMotor::Depenetrate(World& world, BodyId body, Vector3 pos) {
    for (int i = 0; i < 4; ++i) {
        world.SetPose(body, pos, Quaternion::identity);
        if (world.Penetrations(body, penetrations_) == 0) break;
        const QueryHit* deepest = nullptr;
        for (const QueryHit& h : penetrations_) {
            if (deepest == nullptr || h.distance > deepest->distance) deepest = &h;
        }
        if (deepest->distance < 1e-4f) break;
        pos += deepest->normal * (deepest->distance + 1e-3f);
    }
    return pos;
}

}  // namespace kora::phys
