// Blast damage: the per-source prop orders, the character tables, the sight
// test, the release of what is stuck in a prop and the record of explosions.
#include "game/weapons/blast_damage.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/Sample.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/AppleFall.hpp"
#include "game/weapons/ArrowObject.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/MineExplosion.hpp"
#include "game/weapons/WeaponEffects.hpp"

namespace game {

// There is no default case, so a compiler that checks switches over enums can point out a PropKind
// added later. The empty string is reached only by a value outside the enum.
const char* prop_kind_name(PropKind k) {
    switch (k) {
        case PropKind::breakable: return "BreakableObject";
        case PropKind::apple: return "AppleFall";
        case PropKind::explosive: return "ExplosiveObject";
        case PropKind::mine: return "MineExplosion";
    }
    return "";
}

// Must name the same component for each kind as damage_prop, or the doubled-prop warning would
// speak of props that hits do not reach.
bool has_prop(const mf::SceneObject& obj, PropKind k) {
    switch (k) {
        case PropKind::breakable: return obj.get<BreakableObject>() != nullptr;
        case PropKind::apple: return obj.get<AppleFall>() != nullptr;
        case PropKind::explosive: return obj.get<ExplosiveObject>() != nullptr;
        case PropKind::mine: return obj.get<MineExplosion>() != nullptr;
    }
    return false;
}

// True means the component was there and was handed the damage, not that it lost hit points.
// damage_first_prop stops at the first true, so a carried prop ends the search even if the hit
// changed nothing on it.
bool damage_prop(mf::SceneObject& obj, PropKind k, float damage) {
    switch (k) {
        case PropKind::breakable:
            // The comma runs ApplyDamage first, drops whatever it gives back and returns true; the
            // cases below do the same.
            if (auto* b = obj.get<BreakableObject>()) return b->ApplyDamage(damage), true;
            return false;
        case PropKind::apple:
            if (auto* a = obj.get<AppleFall>()) return a->ApplyDamage(damage), true;
            return false;
        case PropKind::explosive:
            if (auto* e = obj.get<ExplosiveObject>()) return e->ApplyDamage(damage), true;
            return false;
        case PropKind::mine:
            if (auto* m = obj.get<MineExplosion>()) return m->ApplyDamage(damage), true;
            return false;
    }
    return false;
}

void warn_doubled_props(const mf::SceneObject& obj) {
    const PropKind all[] = {PropKind::breakable, PropKind::explosive, PropKind::mine, PropKind::apple};
    const char* found[2] = {nullptr, nullptr};
    int n = 0;
    // The test on n keeps writes inside the two slots. An object with a breakable, a mine and an
    // apple is reported with the first two in this list's order: BreakableObject and
    // MineExplosion.
    for (PropKind k : all)
        if (has_prop(obj, k) && n < 2) found[n++] = prop_kind_name(k);
    if (n < 2) return;
    const std::string path = obj.path();
    // The path is part of the key, so a report about one object does not use up the report of
    // another.
    mf::log_game_once("props.doubled." + path,
                      fmt::format("{}: carries both {} and {}; which one a hit reaches depends on its source", path,
                                  found[0], found[1]));
}

// Walks from the main camera to its CameraControl, on to the player object and its FPSPlayer, and
// takes the effects stored there. Each step may be missing, and then the later ones stay null too.
// The result can be null, so callers must check it.
WeaponEffects* player_effects() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    const CameraControl* control = cam ? cam->object().get<CameraControl>() : nullptr;
    const mf::SceneObject* player = control ? control->playerObj.get() : nullptr;
    const FPSPlayer* vitals = player ? player->get<FPSPlayer>() : nullptr;
    if (vitals && vitals->WeaponEffectsComponent) return vitals->WeaponEffectsComponent.get();
    // Before the player's own set-up: the component the weapon root carries.
    if (mf::SceneObject* weapons = control ? control->weaponObj.get() : nullptr) return weapons->get<WeaponEffects>();
    return nullptr;
}

namespace {

// Kept between blasts so one allocates nothing once it has grown.
struct BlastScratch {
    std::vector<mf::Collider*> found;
    std::vector<mf::Handle<mf::Collider>> targets;
    BlastScratch() {
        found.reserve(512);
        targets.reserve(512);
    }
};

}  // namespace

std::span<const mf::Handle<mf::Collider>> blast_targets(mf::Vec3 at, float radius, mf::LayerMask mask) {
    static BlastScratch s;
    const mf::QueryFilter filter{mask, mf::TriggerMode::exclude, nullptr};
    mf::physics().overlap_sphere(at, radius, s.found, filter);
    s.targets.clear();
    // The raw pointers become handles at once, before the caller deals any damage that could
    // remove a collider. What stays behind in found must not be read after that.
    for (mf::Collider* c : s.found) s.targets.emplace_back(c);
    return s.targets;
}

// The ray's length is set by reach and not by the distance to `to`, so a longer reach can return a
// collider behind that point. Null says the ray met nothing at all, the intended target included.
const mf::Collider* blast_sight(mf::Vec3 from, mf::Vec3 to, float reach) {
    ++blast_log().rays;
    mf::RaycastHit hit;
    // Triggers never shield: a mine's sphere, water or a damage volume in
    // between would otherwise stop a blast (and every chain through them).
    const mf::QueryFilter filter{mf::kDefaultMask, mf::TriggerMode::exclude, nullptr};
    if (!mf::physics().ray_cast(from, to - from, reach, hit, filter)) return nullptr;
    return hit.collider.get();
}

// Unlike blast_sight this line ends at `to`, and the caller's mask decides what can block it. It
// counts toward the same ray total.
const mf::Collider* mine_line(mf::Vec3 from, mf::Vec3 to, mf::LayerMask mask) {
    ++blast_log().rays;
    mf::RaycastHit hit;
    const mf::QueryFilter filter{mask, mf::TriggerMode::exclude, nullptr};
    if (!mf::physics().segment_cast(from, to, hit, filter)) return nullptr;
    return hit.collider.get();
}

// A runner's colliders carry its relay, which hands the blast to the runner.
bool runner_relay(mf::SceneObject& target, float damage) {
    Sample* relay = target.get<Sample>();
    if (!relay) return false;
    relay->applyDamage(damage);
    return true;
}

// Layers other than npc and player take nothing. On the npc layer the relay, CharacterDamage and
// LocationDamage are asked one after another, not as alternatives, so a collider with more than
// one of them passes the damage to each.
bool blast_character(mf::SceneObject& target, int layer, float damage, mf::Vec3 at,
                     const mf::Handle<mf::SceneObject>& source, bool mine) {
    if (layer == mf::layer::npc) {
        bool took = false;
        // The call stands left of the || so that it runs whatever took holds; swapped round, a
        // true value would skip the relay.
        if (!mine) took = runner_relay(target, damage) || took;
        if (CharacterDamage* cd = target.get<CharacterDamage>()) {
            if (!mine) cd->SetRagdollAnimation();
            // A mine passes an empty handle instead of its source, so the character is told of no
            // object behind the damage. The explosive names its source, and its ragdoll call comes
            // before the damage.
            cd->ApplyDamage(damage, mf::Vec3(0.f), at, mine ? mf::Handle<mf::SceneObject>{} : source, false, true);
            took = true;
        }
        if (LocationDamage* ld = target.get<LocationDamage>()) {
            ld->ApplyDamage(damage, mf::Vec3(0.f), at, mine ? mf::Handle<mf::SceneObject>{} : source, false, true);
            took = true;
        }
        return took;
    }
    if (layer != mf::layer::player) return false;
    if (mine) {
        // The search goes up through the parents because the collider that was caught may sit
        // below the object with the FPSPlayer.
        FPSPlayer* vitals = target.in_parent<FPSPlayer>();
        if (!vitals) return false;
        vitals->ApplyDamage(damage, {}, false);
        return true;
    }
    // A barrel or a grenade takes the armour charge, never hit points. The
    // charge ends as its countdown would: glow, bar and tween go with it.
    if (!PlayerPref::IsPickArmor) return false;
    const FPSPlayer* vitals = target.in_parent<FPSPlayer>();
    if (GP_manager* gm = vitals ? vitals->Ob_GPmanaer.get() : nullptr) {
        gm->armorend();
    } else {
        // Without a manager to end the charge, both flags are cleared by hand. Leaving IsPickArmor
        // set would let the same charge absorb the next blast too.
        PlayerPref::IsPickArmor = false;
        PlayerPref::IsStartArmor = false;
    }
    return false;
}

namespace {

// Depth-first over the subtree without a list: a release pass allocates nothing.
template <class Fn>
void each_below(mf::SceneObject& obj, Fn&& fn) {
    // Index loop from the end: a visit may move the child out of this parent.
    for (std::size_t i = obj.child_count(); i-- > 0;) {
        mf::SceneObject* child = obj.child(i);
        if (!child) continue;
        // False from the visitor keeps the walk out of that child's subtree. This matters when the
        // visit has just moved the child elsewhere, since its children then no longer belong to
        // this pass.
        if (!fn(*child)) continue;
        each_below(*child, fn);
    }
}

}  // namespace

// Arrows are tested before pooled members because an arrow can come from the pool as well; it has
// to go through its own Release and not through the bullet mark's path.
void release_attached(mf::SceneObject& host) {
    ImpactPool* pool = ImpactPool::instance.get();
    each_below(host, [&](mf::SceneObject& o) {
        if (ArrowObject* arrow = o.get<ArrowObject>()) {
            arrow->Release(true);
            return false;
        }
        if (const PooledObject* member = o.get<PooledObject>()) {
            // A bullet mark: holder home under the pool, its decal switched off.
            if (mf::SceneObject* decal = o.child(0)) decal->set_active(false);
            // The decal is already off by now, so the holder goes home with nothing showing. When
            // there is no pool the mark is only hidden and stays below the host.
            if (pool) pool->RecyclePooledObj(member->objRegIndex, &o);
            return false;
        }
        return true;
    });
}

void set_drawn(mf::SceneObject& obj, bool on) {
    auto apply = [on](mf::SceneObject& o) {
        for (const auto& c : o.components()) {
            mf::Component* comp = c.get();
            // These three types count as drawing. set_enabled is called only on a real change, so
            // repeating a call with the same value touches nothing.
            if (dynamic_cast<mf::Primitive*>(comp) || dynamic_cast<mf::MeshRenderer*>(comp) ||
                dynamic_cast<mf::SkinnedMeshRenderer*>(comp))
                if (comp->enabled() != on) comp->set_enabled(on);
        }
    };
    // The object itself is switched without the pooled test, which guards only what hangs below
    // it. A pooled thing there is skipped together with its whole subtree.
    apply(obj);
    each_below(obj, [&](mf::SceneObject& o) {
        if (o.get<PooledObject>()) return false;
        apply(o);
        return true;
    });
}

// Children keep their colliders as they are, unlike set_drawn, which goes down the tree.
void set_colliders(mf::SceneObject& obj, bool on) {
    for (const auto& c : obj.components())
        if (auto* col = dynamic_cast<mf::Collider*>(c.get()); col && col->enabled() != on) col->set_enabled(on);
}

// ---------------------------------------------------------------------------

void copy_name(std::array<char, 48>& dst, const std::string& src) {
    // One byte is kept for the terminator: a name of 60 characters is cut to 47 and the zero goes
    // to index 47. Bytes after the zero keep their old content, so readers must stop at it.
    const std::size_t n = std::min(src.size(), dst.size() - 1);
    std::memcpy(dst.data(), src.data(), n);
    dst[n] = '\0';
}

// Gives back the entry for the caller to fill in damage, skip reason and push. Once 96 are stored,
// the 97th raises dropped to 1 and returns null, so the pointer must be checked before use.
BlastHit* BlastRecord::add(const mf::SceneObject& obj, int layer) {
    if (hit_count >= kMaxHits) {
        ++dropped;
        return nullptr;
    }
    BlastHit& h = hits[static_cast<std::size_t>(hit_count++)];
    // The slot may still hold a hit from an earlier explosion, so it is reset before the new
    // fields go in.
    h = BlastHit{};
    copy_name(h.object, obj.name());
    h.layer = layer;
    return &h;
}

// Takes the next ring slot: the 33rd explosion finds count_ at 32 and overwrites slot 0. The
// reference is good for this blast until 32 more have begun. Only the pointer `kind` is kept, so
// it must be text that outlives the record, such as a literal.
BlastRecord& BlastLog::begin(const mf::SceneObject& source, const char* kind, mf::Vec3 at) {
    BlastRecord& r = ring_[static_cast<std::size_t>(count_ % kCapacity)];
    ++count_;
    copy_name(r.source, source.name());
    r.kind = kind;
    r.time = mf::now();
    r.position = at;
    // Resetting the two counts is enough to empty the record; the old hits stay in memory behind
    // them.
    r.hit_count = 0;
    r.dropped = 0;
    return r;
}

const BlastRecord* BlastLog::recent(int n) const {
    // Keeps count_ - 1 - n from going negative. With 34 blasts counted, n = 0 gives 33 % 32 = slot
    // 1 and n = 31 gives slot 2, the oldest one kept.
    if (n < 0 || n >= size()) return nullptr;
    return &ring_[static_cast<std::size_t>((count_ - 1 - n) % kCapacity)];
}

// One log for the whole program, built on the first call. The sight tests count their rays in it
// and the blasts command reads its records.
BlastLog& blast_log() {
    static BlastLog log;
    return log;
}

}  // namespace game
