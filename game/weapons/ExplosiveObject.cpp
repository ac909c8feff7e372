// ExplosiveObject: hit points, the delayed blast with its falloff and sight
// test, the push, and the clean-up that destroys a barrel or pools a grenade.
#include "game/weapons/ExplosiveObject.hpp"

#include <algorithm>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/blast_damage.hpp"

namespace game {

// Carries an explosive from its first damage to its removal. ApplyDamage starts Detonation once
// the hit points are gone; that waits damageDelay, calls explode and starts CleanUp, which waits
// for the sound and then destroys a placed object or resets and returns a pooled one. The flags
// detonated, exploded_ and audioPlayed mark how far this has come, and ResetExplosiveObject clears
// them together so that a pooled copy can go off again.
void ExplosiveObject::reflect(mf::TypeBuilder<ExplosiveObject>& t) {
    t.field("WeaponEffectsComponent", &ExplosiveObject::WeaponEffectsComponent)
        .field("hitPoints", &ExplosiveObject::hitPoints)
        .field("initialHitPoints", &ExplosiveObject::initialHitPoints)
        .field("explosionDamage", &ExplosiveObject::explosionDamage)
        .field("damageDelay", &ExplosiveObject::damageDelay)
        .field("explosionDamageAmt", &ExplosiveObject::explosionDamageAmt)
        .field("blastForce", &ExplosiveObject::blastForce)
        .field("radius", &ExplosiveObject::radius)
        .field("blastMask", &ExplosiveObject::blastMask)
        .field("obstructionMask", &ExplosiveObject::obstructionMask)
        .field("myTransform", &ExplosiveObject::myTransform)
        .field("detonated", &ExplosiveObject::detonated)
        .field("audioPlayed", &ExplosiveObject::audioPlayed)
        .field("objectPoolIndex", &ExplosiveObject::objectPoolIndex)
        .field("aSource", &ExplosiveObject::aSource)
        .field("hitCollider", &ExplosiveObject::hitCollider)
        .field("isGarnade", &ExplosiveObject::isGarnade)
        .method("ApplyDamage", &ExplosiveObject::ApplyDamage, mf::expose_message)
        .method("ExplosionBarral", &ExplosiveObject::ExplosionBarral)
        .method("ResetExplosiveObject", &ExplosiveObject::ResetExplosiveObject)
        .routine("Detonation", &ExplosiveObject::Detonation)
        .routine("CleanUp", &ExplosiveObject::CleanUp);
}

void ExplosiveObject::on_create() {
    myTransform = object().handle();
    // Whatever hitPoints holds at creation becomes the full value that later resets restore.
    initialHitPoints = hitPoints;
    warn_doubled_props(object());
}

// The component test also covers a pooled copy whose objectPoolIndex is 0.
bool ExplosiveObject::pooled() const { return objectPoolIndex != 0 || object().get<PooledObject>() != nullptr; }

// A pooled copy taken over while its sound played (or switched off by a kill
// volume) would stay detonated and hidden: every hand-out starts it whole.
void ExplosiveObject::on_enable() {
    if (pooled() && (detonated || audioPlayed || exploded_ || hitPoints != initialHitPoints)) ResetExplosiveObject();
}

void ExplosiveObject::on_first_frame() {
    myTransform = object().handle();
    if (!WeaponEffectsComponent) WeaponEffectsComponent = player_effects();
    if (!aSource) aSource = object().get<mf::AudioSource>();
}

// With 100 hit points, damage of 40 leaves 60 and a further 60 reaches 0, which detonates. Later
// damage still lowers hitPoints, but detonated keeps a second blast from starting.
void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (hitPoints > 0 || detonated) return;
    detonated = true;
    mf::start(*this, "Detonation", Detonation());
}

// Goes through the normal damage path, so it sets off an object that has 200 hit points or fewer
// left.
void ExplosiveObject::ExplosionBarral() { ApplyDamage(200); }

void ExplosiveObject::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    exploded_ = false;
    hitPoints = initialHitPoints;
    set_drawn(object(), true);
    set_colliders(object(), true);
}

const char* ExplosiveObject::state() const {
    if (exploded_) return "exploded";
    return detonated ? "detonated" : "intact";
}

mf::Routine ExplosiveObject::Detonation() {
    co_await mf::wait(damageDelay);
    explode();
    mf::start(*this, "CleanUp", CleanUp());
}

void ExplosiveObject::explode() {
    exploded_ = true;
    const mf::Vec3 at = object().transform().position();
    if (WeaponEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(at);
    set_drawn(object(), false);
    if (mf::AudioSource* src = aSource.get()) {
        // Follows the time scale: at half speed the pitch lies between 0.375 and 0.5.
        src->pitch = mf::game_rng().range(0.75f, 1.0f) * mf::time_scale();
        if (PlayerPref::IsSoundOn) src->play();
    }
    // Set even when no sound was played, because CleanUp waits for this flag and would otherwise
    // loop forever.
    audioPlayed = true;

    BlastRecord& record = blast_log().begin(object(), pooled() ? "grenade" : "barrel", at);
    const mf::Handle<mf::SceneObject> self = object().handle();
    for (const mf::Handle<mf::Collider>& h : blast_targets(at, radius, blastMask)) {
        // Damage dealt earlier in this loop can destroy a later target, so the handle is checked
        // at its turn.
        mf::Collider* c = h.get();
        if (!c || &c->object() == &object()) continue;
        mf::SceneObject& target = c->object();
        const int layer = target.layer();
        BlastHit* rec = record.add(target, layer);
        const mf::Vec3 to = target.transform().position();
        const mf::Collider* first = blast_sight(at, to, 2 * radius);
        if (!first) {
            if (rec) rec->skipped = BlastSkip::sight;
            continue;
        }
        hitCollider = target.get<mf::Collider>();
        const float d = mf::distance(at, to);
        // Linear falloff: with damage 200 and radius 7, a target 3.5 away takes 100 and one at 7
        // or beyond takes 0. Results under 1 are skipped, push included.
        explosionDamageAmt = explosionDamage * std::clamp(1 - d / radius, 0.f, 1.f);
        if (explosionDamageAmt < 1) {
            if (rec) rec->skipped = BlastSkip::falloff;
            continue;
        }
        // The sight line has to meet the target's own collider first; something else in front
        // shields it from both damage and push.
        if (first != hitCollider.get()) {
            if (rec) rec->skipped = BlastSkip::sight;
            continue;
        }
        bool took = false;
        if (layer == mf::layer::level) took = damage_first_prop(target, kExplosiveOrder, explosionDamageAmt);
        else took = blast_character(target, layer, explosionDamageAmt, at, self, false);
        if (rec && took) rec->damage = explosionDamageAmt;
        if (mf::Rigidbody* body = target.get<mf::Rigidbody>()) {
            // Scaling by mass makes the push independent of weight before distance counts: at
            // blastForce 15, a mass of 2 gets 30 and a mass of 10 gets 150.
            body->add_blast_impulse(blastForce * body->effective_mass(), at, radius, 3.f);
            if (rec) rec->pushed = true;
        }
    }
    // A placed object is hidden but lives on until its sound ends, so its colliders must not block
    // anything meanwhile.
    if (!pooled()) set_colliders(object(), false);
}

mf::Routine ExplosiveObject::CleanUp() {
    for (;;) {
        const mf::AudioSource* src = aSource.get();
        // Without an audio source, or with sound off, this ends the wait at the first check.
        if (audioPlayed && !(src && src->is_playing())) break;
        co_await mf::wait(0.2);
    }
    if (!pooled()) {
        // Must come before the destroy, or whatever is attached would be destroyed with the
        // object.
        release_attached(object());
        mf::destroy(&object());
        co_return;
    }
    // Reset before the hand-back, so the copy enters the pool whole.
    ResetExplosiveObject();
    ImpactPool* pool = ImpactPool::instance.get();
    if (!(pool && pool->RecyclePooledObj(objectPoolIndex, &object()))) object().set_active(false);
}

}  // namespace game
