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

using Stage = PairStage;

// The objects told about a collider: its own, and its body's when different.
template <class Fn>
void notify(Collider& self, const Handle<Rigidbody>& body, Fn&& fn) {
    // A collider on a child object with the Rigidbody above it has two receivers, the child first
    // and then the body's object; when both are the same object it is told once.
    SceneObject* receivers[2] = {&self.object(), nullptr};
    if (Rigidbody* rb = body.get(); rb && &rb->object() != &self.object()) receivers[1] = &rb->object();
    for (SceneObject* o : receivers) {
        if (!o) continue;
        // The handle empties when a callback destroys the object, and the loop tests it before
        // touching o again.
        const Handle<SceneObject> keep(o);
        // Index loop: a callback may add components, deactivate or destroy the object.
        for (std::size_t i = 0; keep && i < o->components().size(); ++i) {
            if (o->pending_destroy()) break;
            Component* comp = o->components()[i].get();
            // Checked just before each call, because an earlier callback may have switched this
            // component off.
            if (comp->live()) fn(*comp);
        }
    }
}

// Tells one side of the pair: `first` makes a the receiver and b the other, false swaps them.
// Either collider may have been destroyed by a callback earlier in the same step, in which case
// nothing is delivered.
void deliver_trigger(const PairEvent& ev, bool first) {
    Collider* self = (first ? ev.a : ev.b).get();
    Collider* other = (first ? ev.b : ev.a).get();
    if (!self || !other) return;
    const Handle<Collider> other_h = first ? ev.b : ev.a;
    notify(*self, first ? ev.body_a : ev.body_b, [&](Component& c) {
        // Resolved again for each component, since the previous component's callback may have
        // destroyed the other collider.
        Collider* o = other_h.get();
        if (!o) return;
        switch (ev.stage) {
        case Stage::enter: c.on_trigger_enter(*o); break;
        case Stage::stay: c.on_trigger_stay(*o); break;
        case Stage::exit: c.on_trigger_exit(*o); break;
        }
    });
}

// `col` is the world's one Collision, refilled for every callback.
void deliver_collision(const PairEvent& ev, bool first, Collision& col) {
    Collider* self = (first ? ev.a : ev.b).get();
    Collider* other = (first ? ev.b : ev.a).get();
    if (!self || !other) return;
    col.collider = first ? ev.b : ev.a;
    // The object comes from the live collider, while the body handle was recorded with the event
    // and may be empty by now.
    col.object = other->object().handle();
    col.body = first ? ev.body_b : ev.body_a;
    col.contacts.assign(ev.contacts, ev.contacts + ev.contact_count);
    // Stored normals point toward a. When b receives, (0, 1, 0) becomes (0, -1, 0), so the normal
    // still points at the receiver.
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

// The step's touching pairs into next_pairs_ (by key), their contacts into
// next_contacts_ in the order Bullet reported them.
void PhysicsWorld::collect_pairs() {
    // Works in three stages: gather every accepted contact point, sort the points by pair, then
    // fold each run of equal keys into one PairState.
    raw_contacts_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const ColliderEntry* a = collider_at(m->getBody0(), pt.m_index0);
            const ColliderEntry* b = collider_at(m->getBody1(), pt.m_index1);
            if (!a || !b || !pair_allowed(*a, *b)) continue;
            const bool trigger = a->trigger || b->trigger;
            // A trigger needs real contact, while solid pairs tolerate a small gap: at a distance
            // of 0.005 a solid pair touches but a trigger pair does not.
            if (pt.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
            // Bullet's normal points from B toward A.
            Vec3 normal = normalized(from_bt(pt.m_normalWorldOnB));
            // Puts the smaller sequence number first, so a pair has one key whichever way round
            // Bullet holds it: 7 and 3 give {3, 7}. The normal must turn with the swap to keep
            // pointing toward a.
            if (b->seq < a->seq) {
                std::swap(a, b);
                normal = -normal;
            }
            raw_contacts_.push_back({{a->seq, b->seq}, static_cast<std::uint32_t>(raw_contacts_.size()), trigger,
                                     {from_bt(pt.getPositionWorldOnB()), normal}});
        }
    }
    // Not stable_sort: that takes a buffer from the heap every step.
    std::sort(raw_contacts_.begin(), raw_contacts_.end(), [](const PairContact& x, const PairContact& y) {
        // `order` is unique per point, so ties within a pair keep Bullet's order even though
        // std::sort is not stable.
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    next_pairs_.clear();
    next_contacts_.clear();
    for (const PairContact& c : raw_contacts_) {
        // A new key opens a run at the current end of next_contacts_. Two contacts for one pair
        // and three for the next give first 0, count 2 and then first 2, count 3.
        if (next_pairs_.empty() || next_pairs_.back().key != c.key)
            next_pairs_.push_back({c.key, c.trigger, static_cast<std::uint32_t>(next_contacts_.size()), 0});
        PairState& s = next_pairs_.back();
        s.trigger = c.trigger;
        // Trigger pairs store no points, so their count stays 0.
        if (c.trigger) continue;
        next_contacts_.push_back(c.contact);
        ++s.count;
    }
}

namespace {

// A binary search, so `pairs` must be sorted by key; collect_pairs leaves its list that way, and
// the swap in report_pairs carries the order over to the old list.
const PairState* find_pair(const std::vector<PairState>& pairs, const PairKey& key) {
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                     [](const PairState& p, const PairKey& k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

}  // namespace

// Compares this step's pairs with the last step's to build all events first, and only then calls
// out, so callbacks cannot disturb the comparison.
void PhysicsWorld::report_pairs() {
    collect_pairs();
    std::vector<PairEvent>& events = pair_events_;
    events.clear();
    auto make = [this](Stage stage, const PairState& s, const std::vector<ContactPoint>& contacts) {
        // at() throws for an unknown key, so the exit loop below checks that both colliders are
        // still registered before it calls this.
        const ColliderEntry& a = *colliders_.at(s.key.first);
        const ColliderEntry& b = *colliders_.at(s.key.second);
        PairEvent ev{stage, s.trigger, a.handle, b.handle, {}, {}, contacts.data() + s.first, s.count};
        if (a.body) ev.body_a = a.body->handle;
        if (b.body) ev.body_b = b.body->handle;
        return ev;
    };
    for (const PairState& s : next_pairs_) {
        const PairState* old = find_pair(pairs_, s.key);
        // Known means touching last step with the same trigger flag; a pair whose flag has changed
        // starts again with enter.
        const bool known = old && old->trigger == s.trigger;
        events.push_back(make(known ? Stage::stay : Stage::enter, s, next_contacts_));
    }
    // A pair that vanished because a collider was removed, or because the pair is no longer
    // allowed, gets no exit event.
    for (const PairState& s : pairs_)
        if (!find_pair(next_pairs_, s.key) && colliders_.contains(s.key.first) && colliders_.contains(s.key.second) &&
            pair_allowed(*colliders_.at(s.key.first), *colliders_.at(s.key.second)))
            events.push_back(make(Stage::exit, s, pair_contacts_));
    // The events keep pointing into both contact lists: neither is touched
    // again before the next step.
    pairs_.swap(next_pairs_);
    // Swapping vectors exchanges their buffers without moving elements, so the contact pointers in
    // the events stay valid. This step's lists also become the old ones for the next comparison.
    pair_contacts_.swap(next_contacts_);

    // Triggers first, then collisions; each as enter, stay, exit.
    for (const bool trigger : {true, false}) {
        // Goes over the event list once per kind and stage. Within a stage, events keep the key
        // order of their pair list, and side a is told before side b.
        for (const Stage stage : {Stage::enter, Stage::stay, Stage::exit}) {
            for (const PairEvent& ev : events) {
                if (ev.trigger != trigger || ev.stage != stage) continue;
                for (const bool first : {true, false}) {
                    if (trigger) deliver_trigger(ev, first);
                    else deliver_collision(ev, first, collision_);
                }
            }
        }
    }
}

}  // namespace mf
