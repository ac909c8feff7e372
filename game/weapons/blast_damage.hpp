#pragma once
// Blast damage: what explosives, mines, arrows and shots do to the props and
// bodies they reach. Each source has its own order for the props of layer 0
// (a crate that is also a barrel takes the hit as whichever comes first for
// that source), the layer tables for characters and the player, the sight
// test of a blast, the release of marks and arrows from a prop that is gone,
// and the record of the last explosions that the `blasts` command prints.
#include <array>
#include <cstdint>
#include <span>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace mf {
class Collider;
}

namespace game {

class WeaponEffects;

// The four damageable props of layer 0.
enum class PropKind : std::uint8_t { breakable, apple, explosive, mine };
using PropOrder = std::array<PropKind, 4>;

// The first prop in each source's order takes the hit.
inline constexpr PropOrder kExplosiveOrder{PropKind::breakable, PropKind::apple, PropKind::explosive,
                                           PropKind::mine};
inline constexpr PropOrder kMineOrder{PropKind::breakable, PropKind::explosive, PropKind::mine, PropKind::apple};
inline constexpr PropOrder kArrowOrder{PropKind::apple, PropKind::breakable, PropKind::explosive, PropKind::mine};
// A shot: an apple always falls, then the first of these.
inline constexpr std::array<PropKind, 3> kShotOrder{PropKind::breakable, PropKind::explosive, PropKind::mine};

const char* prop_kind_name(PropKind k);
// Whether the object carries that prop.
bool has_prop(const mf::SceneObject& obj, PropKind k);
// Damages one prop of that kind on the object; false when it has none.
bool damage_prop(mf::SceneObject& obj, PropKind k, float damage);
// Damages the first prop of `order` the object carries; false when none.
template <std::size_t N>
bool damage_first_prop(mf::SceneObject& obj, const std::array<PropKind, N>& order, float damage,
                       PropKind* taken = nullptr) {
    for (PropKind k : order)
        if (damage_prop(obj, k, damage)) {
            if (taken) *taken = k;
            return true;
        }
    return false;
}

// Says once per object when it carries two of the four props (their orders
// differ per source, so which one a hit reaches would depend on the source).
void warn_doubled_props(const mf::SceneObject& obj);

// The player's effects (the main camera's player, its WeaponEffects).
WeaponEffects* player_effects();

// The colliders within `radius` of `at` on `mask`, triggers left out, as
// handles (a chained prop may switch its colliders off while a blast goes
// through them). The buffer is reused: valid until the next call.
std::span<const mf::Handle<mf::Collider>> blast_targets(mf::Vec3 at, float radius, mf::LayerMask mask);

// A blast's sight test: the first solid collider (triggers never shield) on
// the ray from `from` toward `to`, at most `reach` long. Null on a miss.
const mf::Collider* blast_sight(mf::Vec3 from, mf::Vec3 to, float reach);
// The mine's line, from the target back to the mine against its mask.
const mf::Collider* mine_line(mf::Vec3 from, mf::Vec3 to, mf::LayerMask mask);

// A character or the player caught by a blast. `mine` picks the mine's table
// (full damage to the player, no ragdoll call); otherwise the explosive's
// (the player only loses an armour charge). Returns whether anything took it.
bool blast_character(mf::SceneObject& target, int layer, float damage, mf::Vec3 at,
                     const mf::Handle<mf::SceneObject>& source, bool mine);
// The runner zombie's relay on a body collider, first on layer 13 for explosives.
bool runner_relay(mf::SceneObject& target, float damage);

// Marks back to the pool and stuck arrows let loose, everywhere below `host`.
void release_attached(mf::SceneObject& host);
// Shows or hides what draws the object and what is below it, leaving pooled
// things stuck in it (marks, arrows) alone.
void set_drawn(mf::SceneObject& obj, bool on);
// Every collider of the object itself on or off.
void set_colliders(mf::SceneObject& obj, bool on);

// ---- The record of the last explosions ----

enum class BlastSkip : std::uint8_t { none, sight, falloff };

struct BlastHit {
    std::array<char, 48> object{};
    int layer = 0;
    float damage = 0;
    BlastSkip skipped = BlastSkip::none;
    bool pushed = false;
};

struct BlastRecord {
    static constexpr int kMaxHits = 96;
    std::array<char, 48> source{};
    const char* kind = "";
    double time = 0;
    mf::Vec3 position{0.f};
    int hit_count = 0;
    int dropped = 0;  // hits beyond kMaxHits, counted only
    std::array<BlastHit, kMaxHits> hits{};

    BlastHit* add(const mf::SceneObject& obj, int layer);
};

// A fixed ring: recording a blast allocates nothing.
class BlastLog {
public:
    static constexpr int kCapacity = 32;
    BlastRecord& begin(const mf::SceneObject& source, const char* kind, mf::Vec3 at);
    // The n-th most recent (0 the last); null past what was kept.
    const BlastRecord* recent(int n) const;
    int size() const { return count_ < kCapacity ? count_ : kCapacity; }
    void clear() { count_ = 0; }
    // Sight rays cast by every blast since start (for the benchmark).
    std::int64_t rays = 0;

private:
    std::array<BlastRecord, kCapacity> ring_{};
    int count_ = 0;
};

BlastLog& blast_log();

// Copies a name into a fixed buffer, cut to fit.
void copy_name(std::array<char, 48>& dst, const std::string& src);

}  // namespace game
