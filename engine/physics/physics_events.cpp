// Trigger and collision reporting after each step.
#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_entries.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {

namespace {

// Contacts this close still count as touching (Bullet keeps a small gap).
constexpr float kTouchDistance = 0.01f;

enum class Stage { enter, stay, exit };

// A self-contained record built before any callback runs; handles let delivery notice colliders or
// bodies destroyed by an earlier callback.
struct PairEvent {
    Stage stage;
    bool trigger;
    Handle<Collider> a, b;
    Handle<Rigidbody> body_a, body_b;
    std::vector<ContactPoint> contacts;  // normals toward a
};

// The objects told about a collider: its own, and its body's when different.
std::vector<SceneObject*> receivers(Collider& c, const Handle<Rigidbody>& body) {
    std::vector<SceneObject*> out{&c.object()};
    // A body on the collider's own object is skipped, or its components would be told twice.
    if (Rigidbody* rb = body.get(); rb && &rb->object() != &c.object()) out.push_back(&rb->object());
    return out;
}

// Calls fn on the live components of each receiver, tolerating changes made by the callbacks
// themselves.
template <class Fn>
void notify(Collider& self, const Handle<Rigidbody>& body, Fn&& fn) {
    for (SceneObject* o : receivers(self, body)) {
        // The handle empties when the object is destroyed, and the loop tests it before touching o
        // again.
        const Handle<SceneObject> keep(o);
        // Index loop: a callback may add components, deactivate or destroy the object.
        for (std::size_t i = 0; keep && i < o->components().size(); ++i) {
            if (o->pending_destroy()) break;
            Component* comp = o->components()[i].get();
            if (comp->live()) fn(*comp);
        }
    }
}

// first picks the side being told: true addresses a about b, false addresses b about a.
void deliver_trigger(const PairEvent& ev, bool first) {
    Collider* self = (first ? ev.a : ev.b).get();
    Collider* other = (first ? ev.b : ev.a).get();
    if (!self || !other) return;
    const Handle<Collider> other_h = first ? ev.b : ev.a;
    notify(*self, first ? ev.body_a : ev.body_b, [&](Component& c) {
        // Resolved again for each component, since the previous callback may have destroyed the
        // other collider.
        Collider* o = other_h.get();
        if (!o) return;
        switch (ev.stage) {
        case Stage::enter: c.on_trigger_enter(*o); break;
        case Stage::stay: c.on_trigger_stay(*o); break;
        case Stage::exit: c.on_trigger_exit(*o); break;
        }
    });
}

void deliver_collision(const PairEvent& ev, bool first) {
    Collider* self = (first ? ev.a : ev.b).get();
    Collider* other = (first ? ev.b : ev.a).get();
    if (!self || !other) return;
    Collision col;
    col.collider = first ? ev.b : ev.a;
    col.object = other->object().handle();
    col.body = first ? ev.body_b : ev.body_a;
    col.contacts = ev.contacts;
    // Stored normals point toward a, so b needs them reversed.
    if (!first)
        for (ContactPoint& p : col.contacts) p.normal = -p.normal;
    notify(*self, first ? ev.body_a : ev.body_b, [&](Component& c) {
        switch (ev.stage) {
        case Stage::enter: c.on_collision_enter(col); break;
        case Stage::stay: c.on_collision_stay(col); break;
        case Stage::exit: c.on_collision_exit(col); break;
        }
    });
}

}  // namespace

// Folds Bullet's contact manifolds into one entry per collider pair, so several manifolds or
// points for a pair add to the same contact list.
void PhysicsWorld::collect_pairs(std::map<std::pair<std::uint64_t, std::uint64_t>, PairState>& out) const {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const ColliderEntry* a = collider_at(m->getBody0(), pt.m_index0);
            const ColliderEntry* b = collider_at(m->getBody1(), pt.m_index1);
            if (!a || !b || !pair_allowed(*a, *b)) continue;
            const bool trigger = a->trigger || b->trigger;
            // A gap of 0.005 counts as a collision but not as a trigger overlap.
            if (pt.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
            // Bullet's normal points from B toward A.
            Vec3 normal = normalized(from_bt(pt.m_normalWorldOnB));
            // Ordering by seq gives a pair one key whichever way Bullet lists it: seq 7 against 3
            // becomes {3, 7}, with the normal flipped to point toward 3.
            if (b->seq < a->seq) {
                std::swap(a, b);
                normal = -normal;
            }
            PairState& s = out[{a->seq, b->seq}];
            s.trigger = trigger;
            if (!trigger) s.contacts.push_back({from_bt(pt.getPositionWorldOnB()), normal});
        }
    }
}

// Compares this step's pairs with the last step's to tell enter, stay and exit apart, and queues
// the events before delivering them, so callbacks cannot disturb the maps being walked.
void PhysicsWorld::report_pairs() {
    std::map<std::pair<std::uint64_t, std::uint64_t>, PairState> now;
    collect_pairs(now);
    std::vector<PairEvent> events;
    auto make = [this](Stage stage, const std::pair<std::uint64_t, std::uint64_t>& k, const PairState& s) {
        const ColliderEntry& a = *colliders_.at(k.first);
        const ColliderEntry& b = *colliders_.at(k.second);
        PairEvent ev{stage, s.trigger, a.handle, b.handle, {}, {}, s.contacts};
        if (a.body) ev.body_a = a.body->handle;
        if (b.body) ev.body_b = b.body->handle;
        return ev;
    };
    for (const auto& [k, s] : now) {
        const auto it = pairs_.find(k);
        // A pair that changed between trigger and collision enters anew.
        const bool known = it != pairs_.end() && it->second.trigger == s.trigger;
        events.push_back(make(known ? Stage::stay : Stage::enter, k, s));
    }
    // at() in make throws on an unknown key, so both colliders must still be registered here. The
    // exit event carries the contacts of the last touching step.
    for (const auto& [k, s] : pairs_)
        if (!now.contains(k) && colliders_.contains(k.first) && colliders_.contains(k.second) &&
            pair_allowed(*colliders_.at(k.first), *colliders_.at(k.second)))
            events.push_back(make(Stage::exit, k, s));
    // Assigned after the exit pass has read the old pairs and before delivery, so callbacks run
    // against the new state.
    pairs_ = std::move(now);

    // Triggers first, then collisions; each as enter, stay, exit.
    for (const bool trigger : {true, false}) {
        for (const Stage stage : {Stage::enter, Stage::stay, Stage::exit}) {
            for (const PairEvent& ev : events) {
                if (ev.trigger != trigger || ev.stage != stage) continue;
                // Both sides of one event are told before the next event begins, the lower seq
                // first.
                for (const bool first : {true, false}) {
                    if (trigger) deliver_trigger(ev, first);
                    else deliver_collision(ev, first);
                }
            }
        }
    }
}

}  // namespace mf
