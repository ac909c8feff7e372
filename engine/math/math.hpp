#pragma once
// Game-facing math. glm does the heavy lifting inside; everything else in the
// engine and the game talks in these aliases and free functions.
//
// Coordinates are left-handed: X right, Y up, Z forward. Angles at this API
// are degrees. Euler triples are (pitch, yaw, roll): positive pitch tips the
// forward vector down, positive yaw turns +Z toward +X, and a rotation built
// from Euler angles applies roll first, then pitch, then yaw.
#ifndef GLM_FORCE_RADIANS
#define GLM_FORCE_RADIANS
#endif
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace mf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    Color with_alpha(float alpha) const;
    bool operator==(const Color&) const = default;

    static Color white();
    static Color black();
    static Color red();
    static Color clear();

    // 0xRRGGBBAA, each channel clamped to [0,1] first (NaN counts as 0).
    uint32_t to_rgba8() const;
};

// --- Quaternions -----------------------------------------------------------

Quat quat_identity();
Quat quat_from_euler(Vec3 deg);
// Each angle in [0, 360). At the pitch poles roll is reported as 0 and the
// yaw carries the whole twist.
Vec3 euler_from_quat(Quat q);
// Zero axis -> identity.
Quat quat_angle_axis(float deg, Vec3 axis);
Quat quat_inverse(Quat q);
// Shortest arc; t clamped to [0,1].
Quat quat_slerp(Quat a, Quat b, float t);
// Smallest rotation taking `from` onto `to`; identity if either is zero.
Quat quat_from_to(Vec3 from, Vec3 to);
// Maps +Z onto forward with +Y as close to up as possible; zero forward -> identity.
Quat quat_look_rotation(Vec3 forward, Vec3 up = {0, 1, 0});
// Same yaw and pitch, roll zeroed.
Quat remove_roll(Quat q);
Vec3 rotate(Quat q, Vec3 v);

// --- Vectors ---------------------------------------------------------------

float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float distance(Vec3 a, Vec3 b);
float length(Vec3 v);
// |v| < 1e-5 -> zero vector.
Vec3 normalized(Vec3 v);
// Zero normal -> v unchanged.
Vec3 project_on_plane(Vec3 v, Vec3 normal);
// Unsigned, in [0, 180]; 0 if either vector is zero.
float angle_deg(Vec3 a, Vec3 b);
// t clamped to [0,1].
Vec3 lerp(Vec3 a, Vec3 b, float t);

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};

    Vec3 center() const;
    Vec3 size() const;
    Vec3 extents() const;  // half the size
    bool contains(Vec3 p) const;  // faces count as inside
    void encapsulate(Vec3 p);
    static Bounds from_center_size(Vec3 c, Vec3 s);
};

// --- Scalars ---------------------------------------------------------------

// lo wins when lo > hi; NaN passes through.
float clamp(float v, float lo, float hi);
int clamp(int v, int lo, int hi);
float clamp01(float v);
// t clamped to [0,1].
float lerp(float a, float b, float t);
float lerp_unclamped(float a, float b, float t);
// Where v sits between a and b, clamped to [0,1]; 0 when a == b.
float inverse_lerp(float a, float b, float v);
// t clamped to [0,1].
Color color_lerp(Color a, Color b, float t);
float move_towards(float cur, float target, float max_delta);
Vec3 move_towards(Vec3 cur, Vec3 target, float max_delta);

// Critically damped spring toward target. smooth_time is clamped to >= 1e-4,
// speed is unlimited, never overshoots, and dt <= 0 changes nothing.
float smooth_damp(float cur, float target, float& velocity, float smooth_time, float dt);
Vec3 smooth_damp(Vec3 cur, Vec3 target, Vec3& velocity, float smooth_time, float dt);
// As smooth_damp, going the short way round (degrees).
float smooth_damp_angle(float cur, float target, float& velocity, float smooth_time, float dt);

// Signed shortest turn from cur to target, in (-180, 180].
float delta_angle(float cur, float target);
// t wrapped into [0, len); len <= 0 -> 0.
float repeat(float t, float len);
// Deterministic 2D gradient noise in [0,1]; 0.5 on integer lattice points.
float perlin2(float x, float y);

// --- Rounding --------------------------------------------------------------
// Each game rule names its rounding explicitly so nobody guesses.

float round_half_up(float x);      // floor(x + 0.5)
float round_half_even(float x);    // ties to even, sign kept: -0.5 -> -0
float trunc_toward_zero(float x);
// Int variants saturate at the int range; NaN -> 0.
int round_half_up_i(float x);
int round_half_even_i(float x);
int trunc_i(float x);

}  // namespace mf
