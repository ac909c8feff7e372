// DamageZone and InstantDeathCollider: the volumes that hurt and kill.
#include "game/player/DamageZone.hpp"

#include <algorithm>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

// Resolves a collider to the NPC it can hurt, or null. The layer test comes first, so anything off
// the NPC layer is dropped before a component is looked up.
CharacterDamage* npc_damage_of(const mf::Collider& other) {
    mf::SceneObject& obj = other.object();
    if (obj.layer() != mf::layer::npc) return nullptr;
    if (CharacterDamage* own = obj.get<CharacterDamage>()) return own;
    // Our NPC roots carry no collider: the hit part leads to its NPC.
    const LocationDamage* part = obj.get<LocationDamage>();
    if (!part) return nullptr;
    // Both links can be empty, in which case control falls through to the walk up the parents
    // below.
    if (const AI* ai = part->AIComponent.get())
        if (CharacterDamage* npc = ai->CharacterDamageComponent.get()) return npc;
    // A part whose mind has not started yet: the NPC is the ancestor that carries the damage.
    for (mf::SceneObject* up = obj.parent(); up; up = up->parent())
        if (CharacterDamage* npc = up->get<CharacterDamage>()) return npc;
    return nullptr;
}

namespace {
// Prefers the walker's cached handle and falls back to a lookup on the walker's own object, so it
// also works while that handle is still empty.
FPSPlayer* vitals_of(const FPSRigidBodyWalker& w) {
    if (FPSPlayer* p = w.FPSPlayerComponent.get()) return p;
    return w.object().get<FPSPlayer>();
}
}  // namespace

// ---- DamageZone ----------------------------------------------------------------

void DamageZone::reflect(mf::TypeBuilder<DamageZone>& t) {
    t.field("damage", &DamageZone::damage)
        .field("delay", &DamageZone::delay)
        .field("damageTime", &DamageZone::damageTime)
        .field("FPSPlayerComponent", &DamageZone::FPSPlayerComponent);
}

// The pointer leads into npcs_, so it holds only until the vector next grows or is erased from.
DamageZone::NpcClock* DamageZone::clock_for(const CharacterDamage& npc) {
    const auto it = std::find_if(npcs_.begin(), npcs_.end(), [&](const NpcClock& c) { return c.npc.get() == &npc; });
    return it == npcs_.end() ? nullptr : &*it;
}

void DamageZone::on_trigger_enter(mf::Collider& other) {
    if (FPSRigidBodyWalker* w = player_walker(other)) {
        note_enter(w);
        return;
    }
    CharacterDamage* npc = npc_damage_of(other);
    if (!npc) return;
    // Gone NPCs leave no exit behind them.
    std::erase_if(npcs_, [](const NpcClock& c) { return !c.npc; });
    // An NPC is made of several colliders and each one enters by itself, so they are counted: with
    // two legs inside, contacts is 2 and one leg leaving keeps the clock.
    if (NpcClock* c = clock_for(*npc)) ++c->contacts;
    else npcs_.push_back({mf::Handle<CharacterDamage>(npc), 0.0, 1});
}

// Called per collider, so an NPC with three parts inside arrives three times. The first call moves
// nextHit on and the other two return, giving one hit per delay instead of three.
void DamageZone::on_trigger_stay(mf::Collider& other) {
    const double now = mf::now();
    if (FPSRigidBodyWalker* w = player_walker(other)) {
        // Repeated on each stay as well as on entry, so note_enter has to accept a walker it
        // already knows.
        note_enter(w);
        if (now < damageTime) return;
        FPSPlayer* player = FPSPlayerComponent ? FPSPlayerComponent.get() : vitals_of(*w);
        if (!player) return;
        if (!FPSPlayerComponent) FPSPlayerComponent = player;
        player->ApplyDamage(damage, {}, false);
        // With a delay of 1, a hit at 12.0 allows the next at 13.0. Leaving the zone does not
        // reset this time, so stepping out and back in gains no earlier hit.
        damageTime = static_cast<float>(now) + delay;
        return;
    }
    CharacterDamage* npc = npc_damage_of(other);
    if (!npc) return;
    NpcClock* c = clock_for(*npc);
    if (!c) {  // inside since before this volume was switched on
        npcs_.push_back({mf::Handle<CharacterDamage>(npc), 0.0, 1});
        c = &npcs_.back();
    }
    if (now < c->nextHit) return;
    // The clock is moved on before the damage is dealt, so c is not read again after that call.
    c->nextHit = now + delay;
    npc->ApplyDamage(damage, mf::Vec3(0.f), object().transform().position(), {}, false, false);
}

void DamageZone::on_trigger_exit(mf::Collider& other) {
    if (FPSRigidBodyWalker* w = player_walker(other)) {
        note_exit(w);
        return;
    }
    CharacterDamage* npc = npc_damage_of(other);
    if (!npc) return;
    // The entry goes when the last counted part leaves. A later entry starts a new clock with
    // nextHit 0 and can be hit at once.
    if (NpcClock* c = clock_for(*npc); c && --c->contacts <= 0)
        std::erase_if(npcs_, [&](const NpcClock& k) { return k.npc.get() == npc; });
}

// Clears the clocks after the base class has done its own work, so no contact count survives into
// the next time the volume is enabled.
void DamageZone::on_disable() {
    ZoneVolume::on_disable();
    npcs_.clear();
}

// ---- InstantDeathCollider ------------------------------------------------------

void InstantDeathCollider::reflect(mf::TypeBuilder<InstantDeathCollider>&) {}

void InstantDeathCollider::on_trigger_enter(mf::Collider& other) {
    mf::SceneObject& obj = other.object();
    if (obj.compare_tag("Player")) {
        FPSRigidBodyWalker* w = player_walker(other);
        if (!w) return;  // the head sphere follows the capsule in
        note_enter(w);
        // One point more than the maximum empties any health, and the lethal flag passes the
        // armour check in ApplyDamage. An invulnerable player still keeps his points.
        if (FPSPlayer* player = vitals_of(*w))
            player->ApplyDamage(player->maximumHitPoints + 1, {}, false, /*lethal=*/true);
        return;
    }
    // Switches off the object that owns the body, which need not be the one carrying the collider.
    // Colliders without a body are left alone.
    if (mf::Rigidbody* body = other.attached_body()) body->object().set_active(false);
}

// player_walker gives null for anything but the player, so note_exit has to accept null.
void InstantDeathCollider::on_trigger_exit(mf::Collider& other) { note_exit(player_walker(other)); }

}  // namespace game
