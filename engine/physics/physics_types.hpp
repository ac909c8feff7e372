#pragma once
// Physics vocabulary shared by bodies, colliders and queries: force modes,
// trigger modes, query filters, physic materials and the project's fixed layers.
#include <initializer_list>
#include <utility>

#include "engine/core/types.hpp"
#include "engine/core/reflect.hpp"

namespace mf {

class Rigidbody;

enum class ForceMode { force, impulse, velocity_change, acceleration };
// Whether a query may report trigger colliders.
enum class TriggerMode { include, exclude };
// For a pair, the higher value wins: Maximum > Multiply > Minimum > Average.
enum class FrictionCombine { average, minimum, multiply, maximum };

template <>
struct EnumNames<ForceMode> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 3}};
};
template <>
struct EnumNames<FrictionCombine> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Average", 0}, {"Minimum", 1}, {"Multiply", 2}, {"Maximum", 3}};
};

// Per collider instance; editing one collider's material never touches another's.
struct PhysicMaterial {
    static constexpr const char* type_name = "PhysicMaterial";
    static void reflect(RecordBuilder<PhysicMaterial>& r);

    float static_friction = 0.6f;
    float dynamic_friction = 0.6f;
    FrictionCombine friction_combine = FrictionCombine::average;
};

// Below this relative speed (m/s) a contact uses static friction.
inline constexpr float kStaticFrictionSpeed = 0.01f;
// The friction of a contact between two materials at a relative speed.
float combined_friction(const PhysicMaterial& a, const PhysicMaterial& b, float relative_speed);

// Layers with fixed meanings.
namespace layer {
inline constexpr int level = 0;
inline constexpr int breakables = 1;
inline constexpr int no_cast = 2;  // trigger volumes; outside the default mask
inline constexpr int weapon = 8;
inline constexpr int no_marks = 9;
inline constexpr int character_blockers = 10;
inline constexpr int player = 11;
inline constexpr int casings = 12;
inline constexpr int npc = 13;
inline constexpr int overlay = 14;
inline constexpr int water = 18;
inline constexpr int player_lean = 20;
inline constexpr int weapon_scoped = 22;
inline constexpr int bomber = 23;
inline constexpr int debug_only = 24;
}  // namespace layer

// Every layer but the no-cast trigger layer.
inline constexpr LayerMask kDefaultMask{~(1u << layer::no_cast)};
LayerMask mask_of(std::initializer_list<int> layers);

// Which colliders a query may report: those on the mask's layers, triggers
// only when included, and none of `ignore_body` (the caller's own body).
// `{}` is the default mask with triggers; `{mask}` narrows the layers.
struct QueryFilter {
    LayerMask mask = kDefaultMask;
    TriggerMode triggers = TriggerMode::include;
    const Rigidbody* ignore_body = nullptr;
};

// Registers the physics components; the app calls it before loading content.
void register_physics_types();

}  // namespace mf
