// MineExplosion: the mine's ground alignment, its trigger part, the two ways
// it goes off and the clean-up once its sound has ended.
#include "game/weapons/MineExplosion.hpp"

#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/ui/minimap.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/blast_damage.hpp"

namespace game {

namespace {

// How long after its explosion a mine is taken off the field.
constexpr double kRemoveAfter = 0.2;

}  // namespace

// The strings here are the names the engine finds these members by. on_trigger_enter starts
// "Detonate" by name alone, so that entry and the string there have to stay the same.
void MineExplosion::reflect(mf::TypeBuilder<MineExplosion>& t) {
    t.field("WeaponEffectsComponent", &MineExplosion::WeaponEffectsComponent)
        .field("explosionDamage", &MineExplosion::explosionDamage)
        .field("damageDelay", &MineExplosion::damageDelay)
        .field("blastForce", &MineExplosion::blastForce)
        .field("explosionFX", &MineExplosion::explosionFX)
        .field("beepFx", &MineExplosion::beepFx)
        .field("radius", &MineExplosion::radius)
        .field("isRadiusCollider", &MineExplosion::isRadiusCollider)
        .field("blastMask", &MineExplosion::blastMask)
        .field("initPosMask", &MineExplosion::initPosMask)
        .field("myTransform", &MineExplosion::myTransform)
        .field("audioPlayed", &MineExplosion::audioPlayed)
        .field("triggered", &MineExplosion::triggered)
        .field("detonated", &MineExplosion::detonated)
        .field("inPosition", &MineExplosion::inPosition)
        .field("explodePos", &MineExplosion::explodePos)
        .field("MMIcon", &MineExplosion::MMIcon)
        .method("ApplyDamage", &MineExplosion::ApplyDamage, mf::expose_message)
        .method("AlignToGround", &MineExplosion::AlignToGround)
        .routine("Detonate", &MineExplosion::Detonate)
        .routine("CleanUp", &MineExplosion::CleanUp);
}

void MineExplosion::on_create() {
    myTransform = object().handle();
    if (!isRadiusCollider) warn_doubled_props(object());
}

// From the trigger part this is its direct parent's component, and null when there is no parent or
// the parent carries no MineExplosion, so callers test the result.
MineExplosion* MineExplosion::mine() {
    if (!isRadiusCollider) return this;
    mf::SceneObject* up = object().parent();
    return up ? up->get<MineExplosion>() : nullptr;
}

mf::Collider* MineExplosion::trigger_sphere() {
    // The first trigger sphere on the mine or below it.
    if (auto* s = object().in_children<mf::SphereCollider>(true); s && s->is_trigger) return s;
    // in_children hands back a single sphere. If that one is solid, the direct children are tried
    // one at a time for a sphere that is a trigger.
    for (mf::SceneObject* child : object().children())
        if (auto* s = child->get<mf::SphereCollider>(); s && s->is_trigger) return s;
    return nullptr;
}

void MineExplosion::on_first_frame() {
    myTransform = object().handle();
    if (!WeaponEffectsComponent) WeaponEffectsComponent = player_effects();
    if (isRadiusCollider) return;
    // The sphere's size replaces whatever radius was set before. Without a trigger sphere the set
    // value stays and still scales the blast.
    if (const auto* sphere = dynamic_cast<mf::SphereCollider*>(trigger_sphere())) radius = sphere->radius;
    AlignToGround();
}

void MineExplosion::AlignToGround() {
    mf::Transform& tf = object().transform();
    const mf::QueryFilter filter{initPosMask, mf::TriggerMode::exclude, nullptr};
    // The ray reaches 2 units along the mine's own downward axis. When it meets nothing the mine
    // keeps its pose and inPosition stays false.
    if (!mf::physics().ray_cast(tf.position(), -tf.up(), 2, hitInit, filter)) return;
    tf.set_rotation(mf::quat_from_to(tf.up(), hitInit.normal) * tf.rotation());
    tf.set_position(hitInit.point);
    inPosition = true;
}

void MineExplosion::on_trigger_enter(mf::Collider& other) {
    if (!isRadiusCollider || other.is_trigger) return;
    const int layer = other.object().layer();
    // Sets the mine off for the player, an NPC or anything with a rigid body. Plain level geometry
    // overlapping the sphere has no body and is ignored.
    if (layer != mf::layer::player && layer != mf::layer::npc && !other.attached_body()) return;
    if (detonated) return;
    MineExplosion* m = mine();
    if (!m || m->detonated) return;
    // Both objects are marked before the routine starts, so a second collider entering, or damage
    // arriving during the beep, returns early and cannot start another explosion. triggered goes
    // up first too, because Detonate reads it to choose its order of steps.
    detonated = true;
    m->triggered = true;
    m->detonated = true;
    if (mf::Collider* sphere = object().get<mf::SphereCollider>()) sphere->set_enabled(false);
    mf::start(*m, "Detonate");
}

// The amount is ignored: a single hit of whatever strength sets the mine off. The trigger part is
// switched off and marked as well, so stepping in afterwards does nothing.
void MineExplosion::ApplyDamage(float /*damage*/) {
    if (isRadiusCollider || detonated) return;
    detonated = true;
    if (mf::Collider* sphere = trigger_sphere()) {
        sphere->set_enabled(false);
        if (auto* part = sphere->object().get<MineExplosion>()) part->detonated = true;
    }
    mf::start(*this, "Detonate", Detonate());
    // Here CleanUp runs beside Detonate and polls until the damage is done. On the stepped-on path
    // Detonate starts it at its end instead.
    mf::start(*this, "CleanUp", CleanUp());
}

// The order of the tests matters: triggered and detonated stay true after the explosion, so
// exploded_ has to be asked first.
const char* MineExplosion::state() const {
    if (exploded_) return "exploded";
    if (triggered) return "triggered";
    return detonated ? "detonated" : "intact";
}

mf::Routine MineExplosion::Detonate() {
    if (triggered) {
        if (mf::AudioSource* src = object().get<mf::AudioSource>(); src && !beepFx.empty()) {
            src->set_clip(beepFx);
            if (PlayerPref::IsSoundOn) src->play();
        }
        co_await mf::wait(damageDelay);
    }
    explode();
    if (!triggered) co_await mf::wait(damageDelay);
    damage_step();
    // Taken off the field 0.2 s after the explosion, never before its damage.
    const double since = mf::now() - exploded_at_;
    // Only the rest of the time is waited. A shot mine with damageDelay 0.05 waits about 0.15 s
    // more, while one with a delay of 0.5 goes on at once.
    if (since < kRemoveAfter) co_await mf::wait(kRemoveAfter - since);
    set_drawn(object(), false);
    set_colliders(object(), false);
    // A stepped-on mine cleans up too: its marks and arrows, then its object.
    if (triggered) mf::start(*this, "CleanUp", CleanUp());
}

void MineExplosion::explode() {
    exploded_ = true;
    exploded_at_ = mf::now();
    // The place is kept because damage_step may run after a wait and measures from this point.
    explodePos = object().transform().position();
    if (WeaponEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(explodePos);
    if (PlayerPref::is_apply_chang)
        if (mf::MinimapMarker* icon = MMIcon.get()) {
            icon->hide();
            icon->remove();
            mf::destroy(&icon->object(), 1.0);
        }
    set_drawn(object(), false);
    // The mine's own sound, whatever the sound setting says.
    if (mf::AudioSource* src = object().get<mf::AudioSource>()) {
        // Scaling by the time scale slows the sound along with the game: at half speed the pitch
        // lies between 0.375 and 0.5.
        src->pitch = mf::game_rng().range(0.75f, 1.0f) * mf::time_scale();
        if (!explosionFX.empty()) {
            src->set_clip(explosionFX);
            src->play();
        }
    }
    // Set even when there is no source or clip, since CleanUp would otherwise loop forever.
    audioPlayed = true;
}

void MineExplosion::damage_step() {
    const mf::Vec3 at = explodePos;
    BlastRecord& record = blast_log().begin(object(), "mine", at);
    // This is the collider a sight line has to meet first for a target to count. The box is
    // preferred, with the object's first other collider as a stand-by.
    const mf::Collider* own = object().get<mf::BoxCollider>();
    if (!own) own = object().get<mf::Collider>();
    // The search reaches half as far again as the trigger sphere: a radius of 2 gives 3 units.
    for (const mf::Handle<mf::Collider>& h : blast_targets(at, 1.5f * radius, blastMask)) {
        mf::Collider* c = h.get();
        if (!c || &c->object() == &object()) continue;
        mf::SceneObject& target = c->object();
        const int layer = target.layer();
        BlastHit* rec = record.add(target, layer);
        // From the target back to the mine: it counts when the mine is the first thing met.
        if (mine_line(target.transform().position(), at, blastMask) != own) {
            if (rec) rec->skipped = BlastSkip::sight;
            continue;
        }
        bool took = false;
        if (layer == mf::layer::level) took = damage_first_prop(target, kMineOrder, explosionDamage);
        else took = blast_character(target, layer, explosionDamage, at, object().handle(), true);
        if (rec && took) rec->damage = explosionDamage;
        if (mf::Rigidbody* body = target.get<mf::Rigidbody>()) {
            // Multiplying by the mass gives light and heavy bodies a similar kick. The push is
            // given the plain radius, not the 1.5 times used for the search.
            body->add_blast_impulse(blastForce * body->effective_mass(), at, radius, 3.f);
            if (rec) rec->pushed = true;
        }
    }
    damage_done_ = true;
    // The box goes off only after the loop, because the sight lines above are compared against it.
    if (mf::Collider* box = object().get<mf::BoxCollider>()) box->set_enabled(false);
}

mf::Routine MineExplosion::CleanUp() {
    for (;;) {
        co_await mf::wait(0.5);
        const mf::AudioSource* src = object().get<mf::AudioSource>();
        // damage_done_ keeps the object alive when damageDelay is longer than this half-second
        // poll, and the sound test lets the explosion play out.
        if (audioPlayed && damage_done_ && !(src && src->is_playing())) break;
    }
    // What is attached has to be released before the object it hangs on is destroyed.
    release_attached(object());
    mf::destroy(&object());
}

}  // namespace game
