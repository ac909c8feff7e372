// WeaponEffects: impacts by surface, bullet marks from the pool, tracers and
// the explosion particles.
#include "game/weapons/WeaponEffects.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/physics_types.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/FadeOutDecals.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

// Tolerance shared by unit_scale, which treats a scale within it of 1 as unscaled, and reciprocal,
// which won't divide by anything smaller in size.
constexpr float kEps = 1e-6f;

mf::Rng& rng() { return mf::game_rng(); }

// Three axes must pass together: (1, 1, 1.5) counts as scaled, so BulletMarks will then compensate
// for it.
bool unit_scale(mf::Vec3 s) {
    return std::abs(s.x - 1) < kEps && std::abs(s.y - 1) < kEps && std::abs(s.z - 1) < kEps;
}

// Component-wise reciprocal; a (near) zero component stays 1 rather than
// blowing the mark up to infinity.
mf::Vec3 reciprocal(mf::Vec3 s) {
    // Dividing a component by itself's inverse cancels it: a scale of (2, 1, 4) gives (0.5, 1,
    // 0.25), and the product is (1, 1, 1). A negative component keeps its sign, since just its
    // size is tested.
    auto inv = [](float v) { return std::abs(v) < kEps ? 1.f : 1.f / v; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}

// Surfaces and things that never carry a mark.
bool leaves_no_mark(const mf::SceneObject& o) {
    // The layer test settles the cheap cases before the string comparisons of tags below.
    if (o.layer() == mf::layer::no_marks || o.layer() == mf::layer::npc) return true;
    // Flesh and Water still have impact particles and sounds in surface_for; being listed here
    // denies them a mark and nothing else.
    for (std::string_view tag : {"NoHitMark", "PickUp", "Flesh", "Usable", "Water"})
        if (o.compare_tag(tag)) return true;
    return false;
}

}  // namespace

// Registers the members under their own names, so a renamed member needs its string changed too.
// The particle buffer, look_ and the two request counters are left out, being working state that
// this class fills itself.
void WeaponEffects::reflect(mf::TypeBuilder<WeaponEffects>& t) {
    t.field("PlayerWeaponsComponent", &WeaponEffects::PlayerWeaponsComponent)
        .field("WeaponBehaviorComponent", &WeaponEffects::WeaponBehaviorComponent)
        .field("FPSWalkerComponent", &WeaponEffects::FPSWalkerComponent)
        .field("weaponObj", &WeaponEffects::weaponObj)
        .field("dirtImpact", &WeaponEffects::dirtImpact)
        .field("metalImpact", &WeaponEffects::metalImpact)
        .field("woodImpact", &WeaponEffects::woodImpact)
        .field("waterImpact", &WeaponEffects::waterImpact)
        .field("glassImpact", &WeaponEffects::glassImpact)
        .field("fleshImpact", &WeaponEffects::fleshImpact)
        .field("stoneImpact", &WeaponEffects::stoneImpact)
        .field("explosion", &WeaponEffects::explosion)
        .field("explosionObj", &WeaponEffects::explosionObj)
        .field("waterSplash", &WeaponEffects::waterSplash)
        .field("rippleEffect", &WeaponEffects::rippleEffect)
        .field("bubblesEffect", &WeaponEffects::bubblesEffect)
        .field("splashTrail", &WeaponEffects::splashTrail)
        .field("impactObjID", &WeaponEffects::impactObjID)
        .field("impactObj", &WeaponEffects::impactObj)
        .field("npcTracerParticles", &WeaponEffects::npcTracerParticles)
        .field("playerTracerParticles", &WeaponEffects::playerTracerParticles)
        .field("bubbleParticles", &WeaponEffects::bubbleParticles)
        .field("dirtMarksID", &WeaponEffects::dirtMarksID)
        .field("metalMarksID", &WeaponEffects::metalMarksID)
        .field("woodMarksID", &WeaponEffects::woodMarksID)
        .field("glassMarksID", &WeaponEffects::glassMarksID)
        .field("stoneMarksID", &WeaponEffects::stoneMarksID)
        .field("dirtMarksMeleeID", &WeaponEffects::dirtMarksMeleeID)
        .field("metalMarksMeleeID", &WeaponEffects::metalMarksMeleeID)
        .field("woodMarksMeleeID", &WeaponEffects::woodMarksMeleeID)
        .field("markObjID", &WeaponEffects::markObjID)
        .field("defaultImpactSounds", &WeaponEffects::defaultImpactSounds)
        .field("metalImpactSounds", &WeaponEffects::metalImpactSounds)
        .field("woodImpactSounds", &WeaponEffects::woodImpactSounds)
        .field("waterImpactSounds", &WeaponEffects::waterImpactSounds)
        .field("glassImpactSounds", &WeaponEffects::glassImpactSounds)
        .field("fleshImpactSounds", &WeaponEffects::fleshImpactSounds)
        .field("stoneImpactSounds", &WeaponEffects::stoneImpactSounds)
        .field("defaultImpactSoundsMelee", &WeaponEffects::defaultImpactSoundsMelee)
        .field("metalImpactSoundsMelee", &WeaponEffects::metalImpactSoundsMelee)
        .field("woodImpactSoundsMelee", &WeaponEffects::woodImpactSoundsMelee)
        .field("fleshImpactSoundsMelee", &WeaponEffects::fleshImpactSoundsMelee)
        .field("stoneImpactSoundsMelee", &WeaponEffects::stoneImpactSoundsMelee)
        .field("hitSound", &WeaponEffects::hitSound)
        .field("hitVolumeAmt", &WeaponEffects::hitVolumeAmt)
        .field("partSys", &WeaponEffects::partSys)
        .field("tracerParticles", &WeaponEffects::tracerParticles)
        .field("numparticles", &WeaponEffects::numparticles)
        .field("numParticlesAlive", &WeaponEffects::numParticlesAlive)
        .field("rotateParticle", &WeaponEffects::rotateParticle)
        .field("randvel", &WeaponEffects::randvel)
        .field("isGarnade", &WeaponEffects::isGarnade)
        .method("ExplosionEffect", &WeaponEffects::ExplosionEffect);
}

// Prepares both buffers that a hit writes to, the particle read-back array and the sound name, so
// that ordinary hits can reuse their storage instead of allocating.
void WeaponEffects::on_create() {
    // The read-back buffer is made once; a hit never grows it.
    activeParticles.assign(mf::ParticleSystem::default_read_cap, mf::Particle{});
    // The longest clip name decides the string capacity a hit may need.
    std::size_t longest = 0;
    // The sound lists must be filled before this runs. A list extended later with a longer name
    // still works, but assigning that name to hitSound may then allocate.
    for (const auto* list : {&defaultImpactSounds, &metalImpactSounds, &woodImpactSounds, &waterImpactSounds,
                             &glassImpactSounds, &fleshImpactSounds, &stoneImpactSounds, &defaultImpactSoundsMelee,
                             &metalImpactSoundsMelee, &woodImpactSoundsMelee, &fleshImpactSoundsMelee,
                             &stoneImpactSoundsMelee})
        for (const mf::AssetRef& a : *list) longest = std::max(longest, a.name.size());
    hitSound.name.reserve(longest);
}

// Fills in references left unset. The walker isn't searched for here: without one look_ stays
// empty, and BulletTracers then treats the player's view as first person.
void WeaponEffects::on_first_frame() {
    if (!weaponObj) weaponObj = object().handle();
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = object().get<PlayerWeapons>();
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get())
        if (const FPSPlayer* vitals = walker->object().get<FPSPlayer>()) look_ = vitals->MouseLookComponent;
}

// Maps a tag to its row; the first match wins. Glass and Water use one sound list for shots and
// blades alike, while the other surfaces switch to their melee list. The returned sound pointer
// refers to a member vector, so it's valid only while this component lives.
SurfaceImpact WeaponEffects::surface_for(const mf::SceneObject& o, bool melee) const {
    if (o.compare_tag("Glass")) return {glassImpact.get(), false, &glassImpactSounds};
    if (o.compare_tag("Stone"))
        return {stoneImpact.get(), true, melee ? &stoneImpactSoundsMelee : &stoneImpactSounds};
    if (o.compare_tag("Wood")) return {woodImpact.get(), true, melee ? &woodImpactSoundsMelee : &woodImpactSounds};
    if (o.compare_tag("Metal"))
        return {metalImpact.get(), true, melee ? &metalImpactSoundsMelee : &metalImpactSounds};
    if (o.compare_tag("Flesh"))
        return {fleshImpact.get(), false, melee ? &fleshImpactSoundsMelee : &fleshImpactSounds};
    if (o.compare_tag("Water")) return {waterImpact.get(), false, &waterImpactSounds};
    if (o.compare_tag("Dirt"))
        return {dirtImpact.get(), true, melee ? &defaultImpactSoundsMelee : &defaultImpactSounds};
    // Untagged objects borrow the metal particles but the default sounds, and aimed is false, so
    // the burst keeps the directions its particle system gave it.
    return {metalImpact.get(), false, melee ? &defaultImpactSoundsMelee : &defaultImpactSounds};
}

// Plays one hit in order: look up the surface row, store the impact object and aiming flag, pick a
// clip, emit the particles, then work out the volume and play the sound. The flag has to be stored
// before emit_children, because EmitRotatedParticle reads it from the member and not from an
// argument.
bool WeaponEffects::ImpactEffects(const mf::Handle<mf::Collider>& hitcol, mf::Vec3 hitPoint, bool NpcAttack,
                                  bool meleeAttack, mf::Vec3 rayNormal) {
    // Counted before the collider check, so the total is of requests, including those that show
    // nothing.
    ++impacts_;
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    // Refreshed on each call because the player may have switched weapons since the last hit; the
    // volume choice below depends on it.
    if (inv) WeaponBehaviorComponent = inv->CurrentWeaponBehaviorComponent;
    const mf::Collider* col = hitcol.get();
    if (!col) return true;
    const SurfaceImpact row = surface_for(col->object(), meleeAttack);
    impactObj = row.impact;
    rotateParticle = row.aimed;
    // An empty list, or one whose first entry is unset, plays nothing.
    const bool has_sound = row.sounds && !row.sounds->empty() && !row.sounds->front().empty();
    if (has_sound) {
        // The drawn value is used directly as an index, so it has to stay below n. With three
        // clips the valid results are 0, 1 and 2.
        const auto n = static_cast<int>(row.sounds->size());
        hitSound.name.assign((*row.sounds)[static_cast<std::size_t>(rng().range(0, n))].name);
    }
    // The surface has one shared effect object that is moved, not spawned. It must be active and
    // in place before its children emit, or the burst would appear at the previous hit.
    if (mf::SceneObject* fx = impactObj.get()) {
        if (!fx->active_self()) fx->set_active(true);
        fx->transform().set_position(hitPoint);
        emit_children(*fx, rayNormal);
    }
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    // The first matching case decides. An NPC shot or an active melee swing plays at 1.0, a weapon
    // with several projectiles at 0.2 for each hit, other weapons that aren't semi-automatic at
    // 0.8, and the rest, including no weapon at all, at 1.0. The melee test reads the current
    // weapon's state; the meleeAttack argument affects the choice of sounds instead.
    if (NpcAttack || (weapon && weapon->meleeActive)) hitVolumeAmt = 1.0f;
    else if (weapon && weapon->projectileCount > 1) hitVolumeAmt = 0.2f;
    else hitVolumeAmt = weapon && !weapon->semiAuto ? 0.8f : 1.0f;
    if (has_sound && PlayerPref::IsSoundOn) PlayAudioAtPos::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 1, 1, 3, 500);
    return true;
}

// Bursts come from particle systems on the effect's children; one placed on the effect object
// itself isn't triggered here.
void WeaponEffects::emit_children(mf::SceneObject& effect, mf::Vec3 direction) {
    for (mf::SceneObject* child : effect.children())
        if (mf::ParticleSystem* ps = child->get<mf::ParticleSystem>()) EmitRotatedParticle(*ps, direction);
}

// Emits one burst and, if rotateParticle is set, rewrites the velocities of the new particles by
// reading them out of the system, changing them and writing them back.
void WeaponEffects::EmitRotatedParticle(mf::ParticleSystem& system, mf::Vec3 direction) {
    partSys = &system;
    numparticles = system.burst_count();
    system.emit(numparticles);
    // Without aiming the system's own launch directions stand, and the read-back is skipped.
    if (!rotateParticle) return;
    // The buffer is a public member, so its size is checked again in case it was shrunk or
    // on_create hasn't run.
    if (activeParticles.size() < mf::ParticleSystem::default_read_cap)
        activeParticles.resize(mf::ParticleSystem::default_read_cap);
    const std::size_t read = system.get_particles(std::span<mf::Particle>(activeParticles));
    numParticlesAlive = static_cast<int>(read);
    // Only as many as there are: a short-lived burst may have fewer than the rate.
    const int newest = std::min(numparticles, numParticlesAlive);
    for (int k = 0; k < newest; ++k) {
        // New particles are taken to be at the end of the read-back, so the walk goes backwards.
        // With 10 read and a burst of 4, entries 9 down to 6 change and older ones keep flying as
        // they were.
        mf::Particle& p = activeParticles[read - 1 - static_cast<std::size_t>(k)];
        const float u = rng().value01();
        float speed = 0;
        // A second draw picks a fast or a slow group with about even odds. For a start speed of 8,
        // the fast group gets 10 to 14 and the slow group 0.8 to 8, which spreads the burst out
        // along the normal.
        if (rng().value01() <= 0.5f) speed = system.start_speed * (1 + std::clamp(u, 0.25f, 0.75f));
        else speed = system.start_speed * std::clamp(u, 0.1f, 1.0f);
        randvel = speed;
        // The speed holds exactly if direction has unit length; a longer vector would scale it up.
        p.velocity = direction * speed;
    }
    // Writes back as many particles as were read, not just the changed ones, so that the older
    // entries are kept.
    system.set_particles(std::span<const mf::Particle>(activeParticles.data(), read), read);
}

const std::vector<int>* WeaponEffects::mark_list(const mf::SceneObject* o, const mf::Collider* collider,
                                                 bool melee) const {
    // The null checks must precede leaves_no_mark, which takes a reference to the object.
    if (!o || !collider || leaves_no_mark(*o)) return nullptr;
    const std::vector<int>* list = nullptr;
    // Stone has no melee list, so a blade on stone falls through to the melee dirt marks, as does
    // a blade on an untagged surface. Glass shares one list for both kinds of hit.
    if (o->compare_tag("Metal")) list = melee ? &metalMarksMeleeID : &metalMarksID;
    else if (o->compare_tag("Wood")) list = melee ? &woodMarksMeleeID : &woodMarksID;
    else if (o->compare_tag("Glass")) list = &glassMarksID;
    else if (o->compare_tag("Stone") && !melee) list = &stoneMarksID;
    else list = melee ? &dirtMarksMeleeID : &dirtMarksID;
    // An empty list is reported as no mark, which lets BulletMarks index the result without
    // checking its size.
    return list->empty() ? nullptr : list;
}

// Places a pooled mark in three stages: turn the decal while it's detached, attach the holder to
// the target with the scale cancelled, then put the decal back under the holder and vary its size
// and angle.
void WeaponEffects::BulletMarks(const mf::RaycastHit& hit, bool meleeAttack) {
    ++marks_;
    mf::SceneObject* target = hit.object.get();
    // The exclusions come first: a water or flesh hit never looks at a list.
    const std::vector<int>* list = mark_list(target, hit.collider.get(), meleeAttack);
    if (!list) return;
    markObjID = (*list)[static_cast<std::size_t>(rng().range(0, static_cast<int>(list->size())))];
    ImpactPool* pool = ImpactPool::instance.get();
    if (!pool) return;
    // The offset along the normal lifts the mark just off the surface, so the two don't flicker
    // through each other at the same depth.
    mf::SceneObject* holder = pool->SpawnPooledObj(markObjID, hit.point + hit.normal * 0.025f, mf::quat_identity());
    if (!holder) return;
    mf::SceneObject* decal = holder->child(0);
    FadeOutDecals* fade = decal ? decal->get<FadeOutDecals>() : nullptr;
    if (!decal) return;
    if (fade) fade->InitializeDecal();
    // Turn the decal onto the surface on its own, so the holder's scale below cannot shear it.
    decal->set_parent(nullptr, true);
    // Rotates the decal's local y axis onto the surface normal, which leaves x and z lying in the
    // surface.
    decal->transform().set_rotation(mf::quat_from_to({0.f, 1.f, 0.f}, hit.normal));
    // Read while the decal has no parent, so this local scale is also its world size. It's
    // restored once the decal is under the holder again.
    const mf::Vec3 decal_scale = decal->transform().local_scale();
    // The holder rides on the hit object and undoes its scale, so the mark
    // follows a moving door and keeps its size on a scaled prop.
    holder->set_parent(target, true);
    holder->transform().set_local_rotation(mf::quat_identity());
    mf::Vec3 holder_scale{1.f};
    // The target's own scale is undone if it isn't 1; otherwise its direct parent's is. A prop
    // scaled by 2 gives the holder 0.5, and the decal keeps its size.
    const mf::Vec3 own = target->transform().local_scale();
    if (!unit_scale(own)) holder_scale = reciprocal(own);
    else if (const mf::SceneObject* up = target->parent(); up && !unit_scale(up->transform().local_scale()))
        holder_scale = reciprocal(up->transform().local_scale());
    holder->transform().set_local_scale(holder_scale);
    decal->set_parent(holder, true);
    mf::Vec3 s = decal_scale;
    if (!meleeAttack) {
        // Up to a quarter larger or smaller; our decals are authored at their
        // real size, so the change is relative to it rather than added.
        const float grow = 1 + rng().range(-0.25f, 0.25f);
        // Only the two axes in the surface grow; y points along the normal. A 0.2 wide decal ends
        // up between 0.15 and 0.25.
        s.x *= grow;
        s.z *= grow;
    }
    // Replaces whatever local scale the reparenting left behind with the size recorded earlier.
    decal->transform().set_local_scale(s);
    // A random turn about the normal, in a wider range for blades, keeps repeated marks from
    // looking identical. Rotating about the normal leaves the decal flat on the surface.
    const int turn = meleeAttack ? rng().range(-70, 70) : rng().range(-50, 50);
    decal->transform().rotate_around(hit.point, hit.normal, static_cast<float>(turn));
}

// Chooses between a tracer and bubbles by the walker's holdingBreath, whoever fired. Without a
// walker the tracer is used.
void WeaponEffects::BulletTracers(mf::Vec3 direction, mf::Vec3 position, float tracerDist, float tracerDistSwim,
                                  bool isPlayer) {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const SmoothMouseLook* look = look_.get();
    const bool third = look && look->thirdPerson;
    // In third person the player's shots use the NPC tracer system, since the first-person one is
    // reserved for the view from the eyes.
    tracerParticles = isPlayer && !third ? playerTracerParticles : npcTracerParticles;
    if (!(walker && walker->holdingBreath)) {
        mf::ParticleSystem* ps = tracerParticles.get();
        if (!ps) return;
        // The offset uses direction as passed, so tracerDist is a true distance only for a unit
        // vector. The velocity below normalizes it instead.
        ps->object().transform().set_position(position + direction * tracerDist);
        ps->emit(ps->burst_count());
        // One entry is read into the shared buffer, which must therefore hold at least one
        // particle; on_create has filled it by then.
        const std::size_t read = ps->get_particles(std::span<mf::Particle>(activeParticles.data(), 1));
        if (read == 0) return;
        activeParticles[0].velocity = mf::normalized(direction) * ps->start_speed;
        ps->set_particles(std::span<const mf::Particle>(activeParticles.data(), 1), 1);
        return;
    }
    mf::ParticleSystem* bubbles = bubbleParticles.get();
    if (!bubbles) return;
    mf::Transform& tf = bubbles->object().transform();
    // Bubbles start behind the given position, not ahead of it like the tracer, and the emitter is
    // turned to face along the shot.
    tf.set_position(position - direction * tracerDistSwim);
    tf.set_rotation(mf::quat_look_rotation(direction));
    bubbles->emit(bubbles->burst_count());
}

// Moves the one explosion object to the point and triggers its children. A second call moves the
// same object again, and velocities aren't rewritten as they are for impacts.
void WeaponEffects::ExplosionEffect(mf::Vec3 position) {
    explosionObj = explosion;
    mf::SceneObject* fx = explosionObj.get();
    if (!fx) return;
    if (!fx->active_self()) fx->set_active(true);
    fx->transform().set_position(position);
    for (mf::SceneObject* child : fx->children())
        if (mf::ParticleSystem* ps = child->get<mf::ParticleSystem>()) ps->emit(ps->burst_count());
}

}  // namespace game
