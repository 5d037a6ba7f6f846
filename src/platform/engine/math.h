/*
 * Gives engine code its maths vocabulary, from scalar helpers up through vectors and rotations to
 * matrices and curves. The scalar helpers are the base: the vector types clamp and compare through
 * them, Vector3 feeds the rotation and matrix types, and those hand vectors back. Short operations
 * are inline here, while longer ones are only declared. Values carry no hidden state, so anything
 * that spans frames, such as a damping velocity, is passed in by reference and kept by the caller.
 * Conversions from GLM types are explicit, which keeps engine and GLM values from mixing
 * unnoticed.
 */
#pragma once
// The engine's value types: left-handed, Y up, Z forward, angles in degrees, Euler order Z, then X, then Y.
// Plain structs so they can live in flat arrays and on the wire; GLM does the heavy lifting inside.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace kora {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest normal float, not a general tolerance: added to a value such as 1.0f it
    // vanishes in rounding. Approximately uses it only as a floor near zero.
    static constexpr float Epsilon = 1.17549435e-38f;
    static constexpr float Infinity = INFINITY;

    static float Abs(float v) { return std::fabs(v); }
    static int Abs(int v) { return v < 0 ? -v : v; }
    // Zero counts as positive, so the result is never 0 and can be used directly as a direction
    // factor.
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Pow(float b, float e) { return std::pow(b, e); }
    static float Sin(float r) { return std::sin(r); }
    static float Cos(float r) { return std::cos(r); }
    static float Tan(float r) { return std::tan(r); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Acos(float v) { return std::acos(v); }
    static float Floor(float v) { return std::floor(v); }
    static float Ceil(float v) { return std::ceil(v); }
    // The floor comes before the cast because a cast alone truncates towards zero: -1.5 must give
    // -2, where a bare cast gives -1. The floored value has to fit in an int.
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    // Rounds half to even, as the engine's players expect from RoundToInt(2.5f) == 2.
    static float Round(float v) { return std::nearbyint(v); }
    // nearbyint follows the current floating-point rounding mode, so the half-to-even result
    // depends on that mode being the default. With it, 2.5 gives 2 and 3.5 gives 4.
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

    // Expects lo <= hi. With the bounds swapped, a value below lo returns lo without hi being
    // looked at. A NaN fails both comparisons and comes back unchanged.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    // t is held to 0..1, so the result stays between the ends; use LerpUnclamped to extrapolate.
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // The equality test avoids dividing by zero for an empty range, which yields 0. Descending
    // ranges work because both differences change sign together: a = 10, b = 0, v = 2.5 gives -7.5
    // / -10 = 0.75.
    static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    // Lands exactly on the target once it is within maxDelta, so repeated calls settle instead of
    // oscillating around it. With maxDelta 3 and target 10, 0 goes to 3, while 8 goes straight to
    // 10. A negative maxDelta moves away from the target.
    static float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // Floor, unlike a truncating remainder, wraps negative input upwards: Repeat(-30, 360) has
    // floor(-30 / 360) = -1 and so gives 330. The clamp absorbs rounding error at the edges, which
    // means the result can occasionally equal length. length must be positive.
    static float Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }
    // Wraps over a full there-and-back cycle, then folds the second half back. For t = 7 and
    // length = 5 the wrapped value is 7, and 5 - |7 - 5| = 3, two units into the return trip.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // Repeat puts the difference in one positive turn, and anything past a half turn is then
        // taken the other way round. From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes
        // -20.
        float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    // The result is not wrapped back into one turn: halfway from 350 to 10 is 360, not 0. Compare
    // such angles through DeltaAngle rather than directly.
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    // Within reach it returns target exactly as passed, otherwise a value counted on from current.
    // So 350 towards 10 with maxDelta 30 returns 10, while 350 towards 20 with maxDelta 15 returns
    // 365. Wrap the result if a fixed range is needed.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta) return target;
        return MoveTowards(current, current + d, maxDelta);
    }
    // Remaps t through 3t² - 2t³, whose slope is zero at both ends, so motion eases in and out. At
    // t = 0.25 the weight is 0.15625, which puts a 0 to 10 blend at 1.5625.
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Critically damped spring towards target; velocity is carried by the caller between frames.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = Infinity);
    // The tolerance is a millionth of the larger magnitude, so 1000 and 1000.0005 match. The
    // Epsilon floor is what lets two zeros match, since the test is a strict less-than and the
    // relative part is then 0. Against zero the test is close to exact: 0 and 1e-10 differ.
    static bool Approximately(float a, float b) {
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }
};

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // The struct is still incomplete inside its own body, so these constants can only be declared
    // here and need an out-of-class definition.
    static const Vector2 zero, one, up, down, left, right;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    // A vector of length 1e-5 or less becomes zero, because dividing by so small a length would
    // magnify noise or divide by zero. Callers can't assume the result has length 1.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    // Unsigned angle in degrees.
    static float Angle(Vector2 from, Vector2 to);
    static float SignedAngle(Vector2 from, Vector2 to);

    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    // Equality within the engine's tolerance, so round trips through transforms compare equal.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vector2 o) const { return !(*this == o); }
};
inline Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed wherever a Vector3 is expected and lies at z = 0. The
    // conversion back is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    explicit Vector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
    glm::vec3 glm() const { return {x, y, z}; }
    explicit operator Vector2() const { return {x, y}; }

    static const Vector3 zero, one, up, down, left, right, forward, back;

    // Index 0 is x and 1 is y; any other index falls through to z, so callers must keep i within 0
    // to 2.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = normalized(); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Operand order matters, as swapping a and b negates the result. With these axes, right × up =
    // (1,0,0) × (0,1,0) = (0,0,1), which is forward.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    // The turn limit is in radians, whereas Angle and SignedAngle work in degrees, so a limit in
    // degrees has to be multiplied by Deg2Rad first.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude);
    // velocity is both input and output: pass the same variable on each step of one motion, and
    // reset it when the motion restarts.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 Reflect(Vector3 direction, Vector3 normal);
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector3 from, Vector3 to);
    // Angle in degrees, positive when the turn from `from` to `to` is clockwise about `axis` (left-handed).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);

    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    // Points less than 1e-5 apart are equal. That makes equality non-transitive: along one axis 0
    // equals 6e-6 and 6e-6 equals 1.2e-5, yet 0 does not equal 1.2e-5. Don't use it for hashing or
    // for ordering keys.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vector3 o) const { return !(*this == o); }

    std::string ToString() const;  // "(x.xx, y.yy, z.zz)"
};
inline Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// A rotation stored as x, y, z, w. The default has w = 1, so an untouched value means no rotation
// rather than an invalid all-zero quaternion.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    // GLM's constructor takes w first, unlike the order used here; keep the swap, or rotations
    // turn into different ones without any compile error.
    glm::quat glm() const { return glm::quat(w, x, y, z); }

    static const Quaternion identity;

    // Rotation by z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in [0, 360) that Euler() maps back to this rotation.
    Vector3 eulerAngles() const;
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // Negating the vector part gives the conjugate, which equals the inverse only for a unit
    // quaternion. Normalise first if the value may have drifted.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Angle(Quaternion a, Quaternion b);
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    Quaternion normalized() const;

    Quaternion operator*(Quaternion o) const;
    Vector3 operator*(Vector3 v) const;
    // For unit quaternions the dot product is the cosine of half the angle between them, so this
    // accepts rotations up to roughly 0.16 degrees apart. The sign counts: q and -q describe the
    // same turn but have a dot product of -1 and compare unequal.
    bool operator==(Quaternion o) const { return Dot(*this, o) > 1.0f - 1e-6f; }
    bool operator!=(Quaternion o) const { return !(*this == o); }
};

// Column-major 4x4 transform, for cameras and world matrices.
struct Matrix4x4 {
    // A single scalar fills the diagonal, so a default matrix is the identity and leaves points
    // where they are.
    glm::mat4 m{1.0f};
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4 inverse() const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    // Points are column vectors, so the right-hand matrix applies first: a world matrix is the
    // parent's multiplied by the child's local one.
    Matrix4x4 operator*(const Matrix4x4& o) const { return {m * o.m}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The low edges are inside and the high edges outside, so adjoining rectangles never both
    // claim a point. Rect(0, 0, 10, 10) rejects x = 10, and a neighbour starting at x = 10 takes
    // it. A zero or negative size contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Channels are floats with 1 as full intensity, and alpha defaults to 1, so a default colour is
// opaque black.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

    static Color Lerp(Color a, Color b, float t);
    // "RRGGBB" upper-case hex of the 8-bit channels, as rich-text colour tags expect.
    std::string ToHexRGB() const;
    std::string ToHexRGBA() const;
    // Parses "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", ...); false when not a colour.
    static bool TryParseHtml(std::string_view text, Color& out);
    // Compares channels exactly, unlike the vector types, so a colour that went through arithmetic
    // or 8-bit hex may no longer equal its source.
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

// Hermite curve. Keys added without tangents get linear tangents towards their neighbours, so an authored
// two-key curve is a straight ramp. Outside the keys the curve holds the end values.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys, bool linearTangents = true);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;
    void AddKey(float time, float value);
    // Refers to the curve's own storage, so it is valid only while the curve lives; copy the keys
    // to keep them across an AddKey.
    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }

  private:
    void ComputeLinearTangents();
    std::vector<Keyframe> keys_;
};

}  // namespace kora
