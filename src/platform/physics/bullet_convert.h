/*
 * Overloads that copy component by component, narrowing to float on the way back because Bullet
 * can be built with double scalars.
 */
#pragma once
// Conversions between the engine's value types and Bullet's.

#include <btBulletDynamicsCommon.h>

#include "platform/engine/math.h"

namespace kora::phys {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
// Normalizes the rotation before btTransform turns it into a matrix.
inline btTransform ToBt(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q.normalized()), ToBt(p));
}

}  // namespace kora::phys
