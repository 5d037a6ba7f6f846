/*
 * Does the arithmetic for vectors, rotations, matrices, colours and animation curves, leaving
 * matrix building and quaternion slerp to glm. Results are returned as new values; the SmoothDamp
 * functions also update a velocity that the caller must keep and pass back on the next step. Many
 * functions test for near-zero lengths first and return a fixed value such as zero or identity,
 * which keeps divisions by zero out of the results. Angles are in degrees, except the step of
 * Vector3::RotateTowards, which is in radians.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

namespace kora {

const Vector2 Vector2::zero{0, 0}, Vector2::one{1, 1}, Vector2::up{0, 1}, Vector2::down{0, -1},
    Vector2::left{-1, 0}, Vector2::right{1, 0};
const Vector3 Vector3::zero{0, 0, 0}, Vector3::one{1, 1, 1}, Vector3::up{0, 1, 0}, Vector3::down{0, -1, 0},
    Vector3::left{-1, 0, 0}, Vector3::right{1, 0, 0}, Vector3::forward{0, 0, 1}, Vector3::back{0, 0, -1};
const Quaternion Quaternion::identity{0, 0, 0, 1};
const Color Color::white{1, 1, 1, 1}, Color::black{0, 0, 0, 1}, Color::red{1, 0, 0, 1},
    Color::green{0, 1, 0, 1}, Color::blue{0, 0, 1, 1}, Color::yellow{1, 0.92156863f, 0.015686275f, 1},
    Color::cyan{0, 1, 1, 1}, Color::magenta{1, 0, 1, 1}, Color::gray{0.5f, 0.5f, 0.5f, 1},
    Color::grey{0.5f, 0.5f, 0.5f, 1}, Color::clear{0, 0, 0, 0};

// Moves like a critically damped spring. With current 0, target 10, velocity 0, smoothTime 0.5 and
// deltaTime 0.1, omega is 4, decay about 0.67, and the result about 0.62 with velocity about 10.7.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed: the spring is pulled towards a nearer, temporary
    // target, and the real one is kept for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the original target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

// Going from (0, 0) to (3, 4) with maxDelta 2, the distance is 5 and the result (1.2, 1.6). A step
// that would reach or pass the target returns the target exactly, so callers can compare for
// arrival.
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float dist = d.magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    // Comparing squares spares the square root for vectors that are already short enough.
    float m2 = v.sqrMagnitude();
    if (m2 > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN;
    // the clamp prevents that.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

// The sign is that of the 2D cross product, positive for a counter-clockwise turn with y up: from
// right to up gives 1 * 1 - 0 * 0 = 1, so +90.
float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

// Direction and length are interpolated separately: the direction turns at an even rate while the
// length goes linearly from one to the other. A vector of almost no length has no direction, so
// that case falls back to Lerp.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    float ma = a.magnitude(), mb = b.magnitude();
    if (ma < 1e-6f || mb < 1e-6f) return Lerp(a, b, t);
    Vector3 na = a / ma, nb = b / mb;
    float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(dot) * t;
    // The part of nb perpendicular to na; once normalized, it spans the plane of the turn together
    // with na. It also vanishes when both directions are equal, but then theta is 0 and the axis
    // chosen below has no effect.
    Vector3 rel = (nb - na * dot);
    if (rel.sqrMagnitude() < 1e-12f) {
        // Opposite directions: turn about any perpendicular axis.
        Vector3 axis = Cross(na, std::fabs(na.x) < 0.9f ? Vector3::right : Vector3::up).normalized();
        rel = axis;
    }
    rel = rel.normalized();
    Vector3 dir = na * std::cos(theta) + rel * std::sin(theta);
    return dir * Mathf::LerpUnclamped(ma, mb, t);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

// Turns by at most maxRadians and changes the length by at most maxMagnitude, each independently
// of the other. Slerp gets unit vectors, so its own length interpolation plays no part.
Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude) {
    float mc = current.magnitude(), mt = target.magnitude();
    float angle = Angle(current, target) * Mathf::Deg2Rad;
    float newMag = Mathf::MoveTowards(mc, mt, maxMagnitude);
    if (angle < 1e-6f || mc < 1e-6f) return target.normalized() * newMag;
    // Turns the angle limit into a fraction of the whole turn: a limit of 0.5 on an angle of 2
    // gives t = 0.25. The cap at 1 stops at the target.
    float t = Mathf::Min(1.0f, maxRadians / angle);
    return Slerp(current.normalized(), target.normalized(), t).normalized() * newMag;
}

// The same spring as Mathf::SmoothDamp, but the speed limit applies to the length of the whole
// vector, so a limited move keeps its direction.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTarget = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // A positive dot product means the output lies beyond the target as seen from the start; it is
    // then put on the target and the velocity becomes zero.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : Vector3::zero;
    }
    return output;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

// Dividing by the squared length means onNormal need not be a unit vector. A near-zero normal
// gives zero, which makes ProjectOnPlane return its input unchanged.
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float m2 = onNormal.sqrMagnitude();
    if (m2 < 1e-15f) return zero;
    return onNormal * (Dot(v, onNormal) / m2);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}

// The normal must have length 1, or the result is scaled wrongly. For (1, -1, 0) and the up vector
// the dot product is -1, giving (1, 1, 0).
Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
    return direction - normal * (2.0f * Dot(direction, normal));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

// Angle gives the unsigned size; the sign tells whether the cross product of the two points to the
// same side as the axis.
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

std::string Vector3::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
    return buf;
}

// A quaternion holds the sine and cosine of half the angle. The axis may have any length; a zero
// axis gives identity.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity;
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// The rightmost factor acts first: roll about z, then pitch about x, then yaw about y. eulerAngles
// relies on this same order, so change both together.
Quaternion Quaternion::Euler(float x, float y, float z) {
    return AngleAxis(y, Vector3::up) * AngleAxis(x, Vector3::right) * AngleAxis(z, Vector3::forward);
}

// Computes just the rotation matrix entries it needs and reads the angles of Euler's order from
// them, m12 being minus the sine of the pitch. Each angle comes back in 0..360, so a pitch of -30
// reads as 330.
Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    ex = std::asin(sx);
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = rad * Mathf::Rad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // Values a hair below 360 become 0, so rounding noise around zero doesn't show up as a
        // full turn.
        if (d >= 360.0f - 1e-4f) d = 0.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity;
    // up need not be perpendicular to forward: r is perpendicular to both, and the true up is
    // rebuilt from f and r. With the default axes, up cross forward gives right.
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Looking along the up vector: any right axis perpendicular to it will do.
        return FromToRotation(Vector3::forward, f);
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // glm takes columns, so the matrix sends x to r, y to u and z to f.
    glm::mat3 basis(r.glm(), u.glm(), f.glm());
    return Quaternion(glm::normalize(glm::quat_cast(basis)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity;
    float d = Vector3::Dot(a, b);
    // For opposite vectors both the cross product and 1 + d vanish, leaving nothing to normalize.
    // Half a turn about any perpendicular axis does it; up replaces right when `a` itself lies
    // along x.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right, a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Adding 1 to the cosine and normalizing yields the half-angle form without trigonometry. From
    // right to up, (0, 0, 1, 1) normalizes to a 90 degree turn about z.
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity;
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    // q and -q are the same rotation; negating b when the dot product is negative takes the
    // shorter way round.
    return Quaternion(glm::slerp(a.glm(), Dot(a, b) < 0 ? -b.glm() : b.glm(), Mathf::Clamp01(t)));
}

// Blends the components and normalizes, so the path matches Slerp's but the turning speed is not
// quite even. The sign s picks the shorter way round.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float s = Dot(a, b) < 0 ? -1.0f : 1.0f;
    Quaternion q(a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                 a.w + (s * b.w - a.w) * t);
    return q.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal, so the result is at most 180.
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    // Rotations closer than about 0.16 degrees count as equal. RotateTowards depends on this: it
    // gets exactly 0, avoids the division and returns the target itself.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(Mathf::Min(d, 1.0f)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    float t = Mathf::Min(1.0f, maxDegrees / angle);
    return Quaternion(glm::slerp(from.glm(), Dot(from, to) < 0 ? -to.glm() : to.glm(), t));
}

// In a product a * b, b is applied first and then a, and swapping them generally gives another
// rotation.
Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    return Vector3(glm() * v.glm());
}

// Read from right to left, a point is scaled, then rotated, then moved, so the translation is not
// affected by the scale.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.glm()) * glm::mat4_cast(r.glm()) *
                  glm::scale(glm::mat4(1.0f), s.glm());
    return {m};
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    return {glm::perspective(fovDegrees * Mathf::Deg2Rad, aspect, zNear, zFar)};
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    return {glm::ortho(left, right, bottom, top, zNear, zFar)};
}

// Needs an invertible matrix; a TRS with a zero scale on one axis flattens space and has no
// inverse.
Matrix4x4 Matrix4x4::inverse() const {
    return {glm::inverse(m)};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    // A projection leaves a w other than 1 and needs this division; w = 0 is passed through
    // undivided.
    if (r.w != 0.0f) r /= r.w;
    return {r.x, r.y, r.z};
}

// Skips the division by w, so it suits matrices such as those of TRS, where w stays 1, but not
// projections.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // With w = 0 the translation column drops out, leaving rotation and scale: right for
    // directions and offsets.
    glm::vec4 r = m * glm::vec4(v.x, v.y, v.z, 0.0f);
    return {r.x, r.y, r.z};
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {
int ToByte(float c) {
    // Rounds to the nearest byte after clamping, so values outside 0..1 can't spill into a third
    // hex digit. 0.5 becomes 127.5 and, in the default rounding mode, 128, written as 80.
    return static_cast<int>(std::nearbyint(Mathf::Clamp01(c) * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    Color color;
};
// Names for text input follow their own table: "green" and "yellow" here differ from Color::green
// and Color::yellow, and "lime" is the full green.
constexpr std::array<NamedColor, 12> kNamedColors{{
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5019608f, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"grey", {0.5019608f, 0.5019608f, 0.5019608f, 1}},
    {"gray", {0.5019608f, 0.5019608f, 0.5019608f, 1}},
    {"orange", {1, 0.64705884f, 0, 1}},
    {"lime", {0, 1, 0, 1}},
}};
}  // namespace

std::string Color::ToHexRGB() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b));
    return buf;
}

std::string Color::ToHexRGBA() const {
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return buf;
}

// Returns false for unknown text and then leaves `out` unchanged. Names must match exactly, in
// lower case.
bool Color::TryParseHtml(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes bytes 255,
        // 128, 0, 255.
        int bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes[i / 2] = hi * 16 + lo;
        }
        out = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
        return true;
    }
    for (const auto& named : kNamedColors) {
        if (text == named.name) {
            out = named.color;
            return true;
        }
    }
    return false;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, bool linearTangents) : keys_(std::move(keys)) {
    // Evaluate's binary search needs the keys in time order. The stable sort keeps keys of equal
    // time in the order given, which decides the value after a jump.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (linearTangents) ComputeLinearTangents();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

// Recomputes the tangents of the whole curve, so any set by hand are replaced by straight-line
// slopes.
void AnimationCurve::AddKey(float time, float value) {
    keys_.push_back({time, value, 0, 0});
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    ComputeLinearTangents();
}

void AnimationCurve::ComputeLinearTangents() {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (i > 0) {
            float dt = keys_[i].time - keys_[i - 1].time;
            // Keys at the same time form a jump with no slope, so the tangent is 0 instead of a
            // division by zero.
            keys_[i].inTangent = dt > 0 ? (keys_[i].value - keys_[i - 1].value) / dt : 0.0f;
        }
        if (i + 1 < keys_.size()) {
            float dt = keys_[i + 1].time - keys_[i].time;
            keys_[i].outTangent = dt > 0 ? (keys_[i + 1].value - keys_[i].value) / dt : 0.0f;
        }
    }
}

// Outside the keys the curve holds its first or last value. Between them it is a cubic Hermite
// curve through both neighbours; with linear tangents that is a straight line.
float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than `time`. The early returns above mean there is a key on both
    // sides, so stepping back by one is valid. At a time shared by several inner keys, the last of
    // them gives the value.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are slopes per unit of time, so dt scales them to the 0..1 interval. For keys (0,
    // 0) and (2, 10) with slope 5, time 1 gives 0.125 * 2 * 5 + 0.5 * 10 - 0.125 * 2 * 5 = 5.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace kora
