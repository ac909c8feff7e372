// Colors, vectors, bounds and rotations.
#include "engine/math/math.hpp"

#include <cmath>

namespace mf {

namespace {

constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};
constexpr float kZeroLength = 1e-5f;

uint32_t channel8(float c) {
    if (!(c > 0.f)) return 0;  // also catches NaN
    if (c >= 1.f) return 255;
    return static_cast<uint32_t>(std::floor(c * 255.f + 0.5f));
}

// Wraps into [0, 360) and snaps float noise just under 360 back to 0, so a
// level rotation reads back as 0 rather than 359.99997.
float wrap_degrees(float deg) {
    const float d = repeat(deg, 360.f);
    return d > 360.f - 1e-4f ? 0.f : d;
}

}  // namespace

// --- Color -----------------------------------------------------------------

Color Color::with_alpha(float alpha) const { return {r, g, b, alpha}; }
Color Color::white() { return {1, 1, 1, 1}; }
Color Color::black() { return {0, 0, 0, 1}; }
Color Color::red() { return {1, 0, 0, 1}; }
Color Color::clear() { return {0, 0, 0, 0}; }

uint32_t Color::to_rgba8() const {
    return channel8(r) << 24 | channel8(g) << 16 | channel8(b) << 8 | channel8(a);
}

// --- Quaternions -----------------------------------------------------------

Quat quat_identity() { return Quat{1, 0, 0, 0}; }

Quat quat_from_euler(Vec3 deg) {
    return quat_angle_axis(deg.y, kUp) * quat_angle_axis(deg.x, kRight) * quat_angle_axis(deg.z, kForward);
}

Vec3 euler_from_quat(Quat q) {
    // Columns of R = Ry(yaw) * Rx(pitch) * Rz(roll):
    //   forward = (cp*sy, -sp, cp*cy), and the y row is (cp*sr, cp*cr, -sp).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const Vec3 fwd = m[2];
    const float cos_pitch = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    const float pitch = std::atan2(-fwd.y, cos_pitch);
    float yaw = 0.f;
    float roll = 0.f;
    if (cos_pitch > 1e-3f) {
        yaw = std::atan2(fwd.x, fwd.z);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll spin the same axis, so put
        // it all in yaw, read from the right vector (cy, 0, -sy) of a roll-free R.
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrap_degrees(glm::degrees(pitch)), wrap_degrees(glm::degrees(yaw)), wrap_degrees(glm::degrees(roll))};
}

Quat quat_angle_axis(float deg, Vec3 axis) {
    const Vec3 n = normalized(axis);
    if (n == Vec3{0}) return quat_identity();
    return glm::angleAxis(glm::radians(deg), n);
}

Quat quat_inverse(Quat q) { return glm::inverse(q); }

Quat quat_slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, clamp01(t)); }

Quat quat_from_to(Vec3 from, Vec3 to) {
    const Vec3 a = normalized(from);
    const Vec3 b = normalized(to);
    if (a == Vec3{0} || b == Vec3{0}) return quat_identity();
    const float d = dot(a, b);
    if (d >= 1.f - 1e-6f) return quat_identity();
    if (d <= -1.f + 1e-6f) {
        // Half turn about any perpendicular axis; prefer one near Y so that
        // turning a level direction around keeps it level.
        Vec3 axis = normalized(project_on_plane(kUp, a));
        if (axis == Vec3{0}) axis = normalized(project_on_plane(kRight, a));
        return Quat{0, axis};
    }
    return glm::normalize(Quat{1.f + d, cross(a, b)});
}

Quat quat_look_rotation(Vec3 forward, Vec3 up) {
    const Vec3 f = normalized(forward);
    if (f == Vec3{0}) return quat_identity();
    const Vec3 right = normalized(cross(normalized(up), f));
    if (right == Vec3{0}) return quat_from_to(kForward, f);  // up is useless here
    const Vec3 true_up = cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3{right, true_up, f}));
}

Quat remove_roll(Quat q) {
    const Vec3 e = euler_from_quat(q);
    return quat_from_euler({e.x, e.y, 0.f});
}

Vec3 rotate(Quat q, Vec3 v) { return q * v; }

// --- Vectors ---------------------------------------------------------------

float dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
Vec3 cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
float distance(Vec3 a, Vec3 b) { return glm::distance(a, b); }
float length(Vec3 v) { return glm::length(v); }

Vec3 normalized(Vec3 v) {
    const float len = length(v);
    return len < kZeroLength ? Vec3{0} : v / len;
}

Vec3 project_on_plane(Vec3 v, Vec3 normal) {
    const float nn = dot(normal, normal);
    if (nn < kZeroLength * kZeroLength) return v;
    return v - normal * (dot(v, normal) / nn);
}

float angle_deg(Vec3 a, Vec3 b) {
    if (length(a) < kZeroLength || length(b) < kZeroLength) return 0.f;
    // atan2 keeps precision for nearly parallel vectors, where acos does not.
    return glm::degrees(std::atan2(length(cross(a, b)), dot(a, b)));
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

// --- Bounds ----------------------------------------------------------------

Vec3 Bounds::center() const { return (min + max) * 0.5f; }
Vec3 Bounds::size() const { return max - min; }
Vec3 Bounds::extents() const { return size() * 0.5f; }

bool Bounds::contains(Vec3 p) const {
    return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
}

void Bounds::encapsulate(Vec3 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Bounds Bounds::from_center_size(Vec3 c, Vec3 s) {
    const Vec3 half = s * 0.5f;
    return {c - half, c + half};
}

}  // namespace mf
