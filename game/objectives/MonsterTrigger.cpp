// The ambush trigger and the trapped item.
#include "game/objectives/MonsterTrigger.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

namespace {

// Entries whose object no longer resolves are passed over, so a list stays usable after some of
// its enemies are gone.
void wake_all(const std::vector<mf::Handle<mf::SceneObject>>& npcs, bool on) {
    for (const auto& h : npcs)
        if (mf::SceneObject* o = h.get()) o->set_active(on);
}

// The player's body carries the tag; its colliders may sit on children.
bool is_player(const mf::Collider& c) {
    if (c.object().compare_tag("Player")) return true;
    const mf::Rigidbody* body = c.attached_body();
    return body && body->object().compare_tag("Player");
}

}  // namespace

void MonsterTrigger::reflect(mf::TypeBuilder<MonsterTrigger>& t) { t.field("npcsToTrigger", &MonsterTrigger::npcsToTrigger); }

// Puts the ambush to sleep whatever state the scene gave its enemies.
void MonsterTrigger::on_first_frame() { wake_all(npcsToTrigger, false); }

void MonsterTrigger::on_trigger_enter(mf::Collider& other) {
    if (fired_ || !is_player(other)) return;
    // Set before the wake and the destroy, so another player collider that enters while this
    // object still exists is turned away by the test above.
    fired_ = true;
    wake_all(npcsToTrigger, true);
    mf::destroy(&object());
}

void MonsterItemTrap::reflect(mf::TypeBuilder<MonsterItemTrap>& t) {
    t.field("npcsToTrigger", &MonsterItemTrap::npcsToTrigger)
        .method("ActivateObject", &MonsterItemTrap::ActivateObject, mf::expose_message | mf::expose_widget);
}

void MonsterItemTrap::on_first_frame() { wake_all(npcsToTrigger, false); }

// Unlike MonsterTrigger this leaves its own object in place, so activated_ is what shows that the
// trap has gone off.
void MonsterItemTrap::ActivateObject() {
    activated_ = true;
    wake_all(npcsToTrigger, true);
}

}  // namespace game
