#pragma once
// Our coordinates are left-handed (X right, Y up, Z forward); Bullet's are
// right-handed. Mirroring Z is the one conversion, done here and nowhere else.
#include <btBulletDynamicsCommon.h>

#include "engine/math/math.hpp"

namespace mf {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, -v.z}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), -v.z()}; }
// Axial vectors (angular velocity, torque) flip the other two components.
inline btVector3 to_bt_axial(Vec3 v) { return {-v.x, -v.y, v.z}; }
inline Vec3 from_bt_axial(const btVector3& v) { return {-v.x(), -v.y(), v.z()}; }
inline btQuaternion to_bt(Quat q) { return {-q.x, -q.y, q.z, q.w}; }
inline Quat from_bt(const btQuaternion& q) { return Quat(q.w(), -q.x(), -q.y(), q.z()); }
inline btTransform to_bt(Vec3 p, Quat q) { return btTransform(to_bt(q), to_bt(p)); }

}  // namespace mf
