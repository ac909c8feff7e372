// Scene objects, components, handles, activation and destruction.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

// ---------------------------------------------------------------------------
// Handle slots. Generations come from one process-wide counter, so a handle
// taken in one world can never alias an object of a later world.
namespace {

// Keeps a tree of scene objects and their components, switches them on and off, and takes them
// apart again. Process-wide slot tables turn an index and a generation into a pointer, while a
// World owns its objects in an array that uses the same index. Activation, enabling, reparenting
// and destroy requests all go through refresh_live, which works out from the flags along the
// hierarchy which callbacks a component is due. Destruction has two steps: a request pauses and
// queues the subtree, then process_destroy_queue runs the teardown callbacks and frees the memory.
struct Slots {
    // Entry 0 is a permanent null with generation 0. Real entries start at index 1, so an id of
    // {0, 0} resolves to null without a special case.
    std::vector<std::pair<SceneObject*, std::uint32_t>> objects{{nullptr, 0}};
    std::vector<std::pair<Component*, std::uint32_t>> components{{nullptr, 0}};
    std::vector<std::uint32_t> free_objects, free_components;
    // Starts at 1 because generation 0 marks an empty slot.
    std::uint32_t next_generation = 1;
};

Slots& slots() {
    static Slots s;
    return s;
}

// Reuses the most recently freed index before growing the table. The generation is new either way:
// if slot 5 was {p, 9} and is handed out again as {q, 14}, an old id {5, 9} no longer matches and
// resolves to null.
template <class T>
HandleId allocate(std::vector<std::pair<T*, std::uint32_t>>& table, std::vector<std::uint32_t>& free_list, T* p) {
    Slots& s = slots();
    std::uint32_t index;
    if (!free_list.empty()) {
        index = free_list.back();
        free_list.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.size());
        table.emplace_back(nullptr, 0);
    }
    const std::uint32_t gen = s.next_generation++;
    table[index] = {p, gen};
    return {index, gen};
}

// Ignores ids that are stale, out of range or index 0, so a second release of the same id cannot
// put its slot on the free list twice. That would let two objects share one slot.
template <class T>
void release(std::vector<std::pair<T*, std::uint32_t>>& table, std::vector<std::uint32_t>& free_list, HandleId id) {
    if (id.index == 0 || id.index >= table.size() || table[id.index].second != id.generation) return;
    table[id.index] = {nullptr, 0};
    free_list.push_back(id.index);
}

}  // namespace

namespace detail {

// A handle is good while its generation equals the one in the slot. Freed slots carry generation
// 0, which allocate does not hand out at first or on reuse, so an old id falls through to null.
SceneObject* resolve_object(HandleId id) {
    const auto& t = slots().objects;
    if (id.index >= t.size()) return nullptr;
    const auto& e = t[id.index];
    return e.second == id.generation ? e.first : nullptr;
}

Component* resolve_component(HandleId id) {
    const auto& t = slots().components;
    if (id.index >= t.size()) return nullptr;
    const auto& e = t[id.index];
    return e.second == id.generation ? e.first : nullptr;
}

HandleId id_of(const SceneObject* o) { return o ? o->id_ : HandleId{}; }
HandleId id_of(const Component* c) { return c ? c->id_ : HandleId{}; }

// Prints straight to stderr and aborts, so the caller does not get control back. The source
// location names the place of the dereference.
void fatal_empty_handle(const char* type, std::source_location where) {
    std::fprintf(stderr, "[engine] fatal: dereferenced an empty handle of type %s at %s:%u (%s)\n", type,
                 where.file_name(), static_cast<unsigned>(where.line()), where.function_name());
    std::abort();
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Component

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_ && object_->in_scene_) object_->world().refresh_live(*this, true);
}

// ---------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(World& world, std::string name) : world_(world), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// Layers run from 0 to 31. A value outside that range is logged and the old layer stays in place.
void SceneObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) {
        log_engine("layer {} out of range on '{}'; kept {}", layer, name_, layer_);
        return;
    }
    layer_ = layer;
    note_scene_change();
}

// Includes this object and inactive descendants, so a subtree that is switched off still gets the
// new layer.
void SceneObject::set_layer_recursive(int layer) {
    for (SceneObject* o : descendants(true, true)) o->set_layer(layer);
}

// active_self_ is the object's own switch, and active_in_hierarchy_ is the result after the
// parents are counted in. Under an inactive parent, switching this on leaves the result false
// until the parent is switched on too.
void SceneObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    if (in_scene_) world_.refresh_activation(*this);
}

// Looks up the whole parent chain, because a request is flagged only on the object it was made
// for. A child moved out from under that object therefore stops being pending at once, with
// nothing to undo.
bool SceneObject::pending_destroy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o->destroy_requested_) return true;
    return false;
}

// Refuses moves that would break the tree: under itself or a descendant, which would make a cycle,
// or under any parent while the object is kept across loads. Passing nullptr makes the object a
// root.
void SceneObject::set_parent(SceneObject* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    if (parent && parent->is_child_of(this)) {
        log_engine("set_parent: '{}' cannot become a child of its own descendant '{}'", name_, parent->name_);
        return;
    }
    if (keep_across_loads_ && parent) {
        log_engine("set_parent: '{}' is kept across loads and must stay a root", name_);
        return;
    }
    // The world pose must be read before reparent, since afterwards the same local values are
    // measured against the new parent.
    const Vec3 wp = transform_.position();
    const Quat wr = transform_.rotation();
    const Vec3 ws = transform_.lossy_scale();
    world_.reparent(*this, parent);
    if (keep_world_pose) {
        transform_.set_position(wp);
        transform_.set_rotation(wr);
        // Local scale is the world scale divided by the parent's: a world scale of 6 under a
        // parent scaled by 2 gives 3. On an axis where the parent's scale is almost zero the world
        // value is used undivided, which avoids infinities.
        const Vec3 ps = parent ? parent->transform_.lossy_scale() : Vec3(1.f);
        auto safe_div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        transform_.set_local_scale({safe_div(ws.x, ps.x), safe_div(ws.y, ps.y), safe_div(ws.z, ps.z)});
    }
}

SceneObject* SceneObject::child_by_name(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Walks down one name per segment and skips empty segments, so "a//b" and "/a/b" both act like
// "a/b". An empty path gives this object itself. Where siblings share a name, the first child wins
// and the others are not tried.
SceneObject* SceneObject::find_path(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        if (!seg.empty()) cur = cur->child_by_name(seg);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::detach_children() {
    // Works on a copy because set_parent removes each child from children_ during the loop.
    const auto kids = children_;
    for (SceneObject* c : kids) c->set_parent(nullptr, true);
}

// Counts the object as a child of itself. set_parent relies on this to refuse an object as its own
// parent, and the destroy code relies on it to keep the requested object in its own subtree.
bool SceneObject::is_child_of(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// Stops at the nearest object marked instance_root_, counting itself, so the result can still have
// a parent.
SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_ && !o->instance_root_) o = o->parent_;
    return o;
}

std::vector<SceneObject*> SceneObject::descendants(bool include_self, bool include_inactive) {
    std::vector<SceneObject*> out;
    append_descendants(out, include_self, include_inactive);
    return out;
}

// Pre-order: a parent always comes before its children, which the activation passes depend on.
// Without include_inactive, an inactive object cuts off its whole subtree. Objects not yet in a
// scene are not cut, since their active_in_hierarchy_ has not been worked out yet.
void SceneObject::append_descendants(std::vector<SceneObject*>& out, bool include_self, bool include_inactive) {
    if (!include_inactive && !active_in_hierarchy_ && in_scene_) return;
    if (include_self) out.push_back(this);
    for (SceneObject* c : children_) c->append_descendants(out, true, include_inactive);
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

// Only a root can be kept; set_parent holds the other half of the rule by refusing to give a kept
// object a parent.
void SceneObject::set_keep_across_loads(bool keep) {
    if (keep && parent_) {
        log_engine("keep_across_loads: '{}' is not a root; ignored", name_);
        return;
    }
    keep_across_loads_ = keep;
}

// Returns the first match in attach order, and a component of a derived type also matches its
// base.
Component* SceneObject::get(std::type_index type) const {
    for (const auto& c : components_)
        if (c->type().is_a(type)) return c.get();
    return nullptr;
}

Component* SceneObject::get(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->type().is_a(type)) return c.get();
    return nullptr;
}

// A type without a factory cannot be built, so the result is null. In a scene, on_create and
// on_enable may run before this returns; otherwise they wait for join_scene.
Component* SceneObject::add_component(const TypeInfo& type) {
    if (!type.factory) {
        log_engine("add_component: '{}' is abstract", type.name);
        return nullptr;
    }
    Component& c = world_.attach(*this, type);
    if (in_scene_) world_.refresh_live(c, true);
    return &c;
}

// ---------------------------------------------------------------------------
// Helpers used by the field codecs.

const TypeInfo* component_type_info(const Component& c) { return &c.type(); }

Component* first_component_of(SceneObject* obj, std::type_index type) { return obj ? obj->get(type) : nullptr; }

std::string object_path(const SceneObject* obj) { return obj ? obj->path() : std::string(); }

SceneObject* object_of(const Component* c) { return c ? &c->object() : nullptr; }

// ---------------------------------------------------------------------------
// World: object model

SceneObject& World::allocate_object(std::string name) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    ref.id_ = allocate(slots().objects, slots().free_objects, &ref);
    ref.seq_ = next_seq_++;
    // owned_ is indexed by handle slot, and slots are shared by all worlds, so it can have gaps.
    // Slot 7 needs a size of at least 8, even in a world with one object.
    if (owned_.size() <= ref.id_.index) owned_.resize(ref.id_.index + 1);
    owned_[ref.id_.index] = std::move(obj);
    ++live_objects_;
    return ref;
}

// Runs no callbacks. The caller has to follow up with refresh_live or join_scene to bring the
// component to life.
Component& World::attach(SceneObject& obj, const TypeInfo& type) {
    std::unique_ptr<Component> c = type.factory();
    Component& ref = *c;
    ref.object_ = &obj;
    ref.type_ = &type;
    ref.seq_ = next_seq_++;
    ref.id_ = allocate(slots().components, slots().free_components, &ref);
    obj.components_.push_back(std::move(c));
    return ref;
}

// The root remembers its own position, so erase can find it without a search.
void RootList::push_back(SceneObject* root) {
    root->root_slot_ = slots_.size();
    slots_.push_back(root);
    ++count_;
}

void RootList::erase(SceneObject* root) {
    std::size_t i = root->root_slot_;
    if (i >= slots_.size() || slots_[i] != root) {
        // Not where it was put: only a broken invariant gets here, so look the slow way.
        const auto it = std::find(slots_.begin(), slots_.end(), root);
        if (it == slots_.end()) return;
        i = static_cast<std::size_t>(it - slots_.begin());
    }
    // Leaves a hole instead of shifting, so the root_slot_ of the other roots stays right.
    slots_[i] = nullptr;
    --count_;
    // Squeezes once holes outnumber the remaining roots by more than 32. With 10 roots left, 53
    // slots hold 43 holes and 43 > 42 triggers it, while 52 slots do not. This spreads the cost of
    // compaction over many erases.
    if (slots_.size() - count_ > count_ + 32) squeeze();
}

void RootList::squeeze() {
    // Moves the survivors forward in their existing order and updates each root_slot_ to match its
    // new place.
    std::size_t out = 0;
    for (SceneObject* r : slots_) {
        if (!r) continue;
        r->root_slot_ = out;
        slots_[out++] = r;
    }
    slots_.resize(out);
}

// The object is linked into the tree before join_scene, which reads the parent's state to decide
// whether the new object is active.
SceneObject& World::create_object(std::string name, SceneObject* parent) {
    SceneObject& obj = allocate_object(std::move(name));
    if (parent) {
        obj.parent_ = parent;
        parent->children_.push_back(&obj);
        obj.transform_.world_changed();
    } else {
        roots_.push_back(&obj);
    }
    join_scene(obj);
    return obj;
}

SceneObject& World::create_empty(std::string name, Vec3 pos, Quat rot) {
    SceneObject& obj = create_object(std::move(name));
    obj.transform().set_position(pos);
    obj.transform().set_rotation(rot);
    return obj;
}

// A freshly built subtree joins the scene: one callback pass, per object in
// pre-order and per component in attach order (creation, then enable).
void World::join_scene(const std::vector<SceneObject*>& new_roots) {
    std::vector<SceneObject*> objs;
    for (SceneObject* r : new_roots) {
        const std::vector<SceneObject*> sub = r->descendants(true, true);
        objs.insert(objs.end(), sub.begin(), sub.end());
    }
    note_scene_change();
    // Sets the flags on every object before the first callback, so a callback sees the whole new
    // subtree in its final state. Parents come first in the list, so a child reads a parent value
    // that is already up to date.
    for (SceneObject* o : objs) {
        o->in_scene_ = true;
        const bool parent_active = !o->parent_ || o->parent_->active_in_hierarchy_;
        o->active_in_hierarchy_ = parent_active && o->active_self_;
    }
    for (SceneObject* o : objs) {
        // Checked again here because a callback on an earlier object may have switched this one
        // off.
        if (!o->in_scene_ || !o->active_in_hierarchy_) continue;
        // Index loop: callbacks may add components to this object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) refresh_live(*o->components_[i], true);
    }
}

// Brings every component's live state in line after an activation change.
void World::refresh_activation(SceneObject& obj) {
    // Callbacks below may switch other objects: each nesting level has its own lists.
    if (activation_depth_ == activation_scratch_.size()) activation_scratch_.emplace_back();
    ActivationScratch& scratch = activation_scratch_[activation_depth_++];
    std::vector<SceneObject*>& objs = scratch.objects;
    std::vector<SceneObject*>& deactivated = scratch.deactivated;
    objs.clear();
    deactivated.clear();
    obj.append_descendants(objs, true, true);
    // Settles the whole subtree before any callback runs. Objects that go from active to inactive
    // are noted now, because the old value is overwritten on the next line.
    for (SceneObject* o : objs) {
        const bool parent_active = !o->parent_ || o->parent_->active_in_hierarchy_;
        const bool now_active = parent_active && o->active_self_;
        if (o->active_in_hierarchy_ && !now_active) deactivated.push_back(o);
        o->active_in_hierarchy_ = now_active;
    }
    for (SceneObject* o : objs)
        for (std::size_t i = 0; i < o->components_.size(); ++i) refresh_live(*o->components_[i], true);
    // The scheduler and subsystems hear of it after the components have had their on_disable.
    for (SceneObject* o : deactivated) {
        scheduler_.on_object_deactivated(*o);
        for (auto& s : subsystems_) s->object_deactivated(*o);
    }
    --activation_depth_;
}

// Compares the state a component should have with live_ and runs the callbacks for the difference,
// so calling it again without a change does nothing. Creation happens once, the first time the
// object is active, even if the component is disabled.
void World::refresh_live(Component& c, bool run_callbacks) {
    SceneObject& o = *c.object_;
    if (!o.in_scene_) return;
    const bool pending = o.pending_destroy();
    if (o.active_in_hierarchy_ && !c.created_ && !pending) {
        c.created_ = true;
        if (run_callbacks) c.on_create();
    }
    // Reads the enabled and active flags after on_create, so a component that disables itself
    // there does not go live.
    const bool live = c.enabled_ && o.active_in_hierarchy_ && !pending && c.created_;
    if (live == c.live_) return;
    // Stored before the callbacks, so a nested call that works out the same state returns early.
    c.live_ = live;
    note_scene_change();
    if (live) {
        // was_live_ still set: a destroy request only paused it (a child detached in
        // time), so it was never told it stopped and is not told it starts again.
        if (run_callbacks && !c.was_live_) c.on_enable();
        c.was_live_ = true;
        if (!c.started_) queue_start(c);
    } else if (!pending) {
        c.was_live_ = false;
        if (run_callbacks) c.on_disable();
    }
    // Going down for a destroy request, was_live_ stays set: on_disable runs with on_destroy.
}

// start_queued_ keeps a component that is switched off and on again before its start from being
// queued twice.
void World::queue_start(Component& c) {
    if (c.start_queued_ || c.started_) return;
    c.start_queued_ = true;
    start_queue_.push_back(&c);
}

// Moves the object between child lists, with roots_ standing in for a missing parent. It makes no
// checks of its own; set_parent rules out cycles.
void World::reparent(SceneObject& obj, SceneObject* parent) {
    if (obj.parent_) {
        std::erase(obj.parent_->children_, &obj);
    } else {
        roots_.erase(&obj);
    }
    obj.parent_ = parent;
    note_scene_change();
    obj.transform_.world_changed();
    if (parent) {
        parent->children_.push_back(&obj);
    } else {
        roots_.push_back(&obj);
    }
    // Needed even when the active flag stays the same: leaving a doomed parent ends the pending
    // state, and this is what brings the paused components back to life.
    if (obj.in_scene_) refresh_activation(obj);
}

// Tests only the object's own flag, so a child of a doomed parent can still be queued by itself.
// If the parent is freed first, destroy_now takes the child out of the queue.
void World::destroy(SceneObject* obj) {
    if (!obj || obj->destroy_requested_) return;
    request_destroy(*obj);
}

void World::destroy(SceneObject* obj, double delay) {
    if (!obj) return;
    if (delay <= 0) {
        destroy(obj);
        return;
    }
    // Keeps a handle, not a pointer, since the target may be gone by the time it is due. With the
    // clock at 10 and a delay of 2.5 it is due at 12.5.
    delayed_destroys_.push_back({clock_.now + delay, Handle<SceneObject>(obj)});
}

void World::request_destroy(SceneObject& obj) {
    // Must be set before the loop: refresh_live finds it through pending_destroy and takes the
    // components down without calling on_disable.
    obj.destroy_requested_ = true;
    const std::vector<SceneObject*> subtree = obj.descendants(true, true);
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            const bool was = c->live_;
            refresh_live(*c, true);
            // Keeps the mark that this component was running. destroy_now uses it to send the
            // postponed on_disable, and refresh_live uses it to skip on_enable if the object is
            // rescued.
            if (was) c->was_live_ = true;
        }
    }
    // Whatever a callback moves out of the subtree is no longer doomed.
    for (SceneObject* o : subtree) {
        if (!o->is_child_of(&obj)) continue;
        for (std::size_t i = 0; i < o->components_.size() && o->is_child_of(&obj); ++i)
            if (o->components_[i]->created_) o->components_[i]->on_destroy_requested();
    }
    scheduler_.on_destroy_requested(obj);
    for (auto& s : subsystems_) s->destroy_requested(obj);
    destroy_queue_.push_back(&obj);
}

// Destroys an object and its current descendants, children first. Teardown
// callbacks may move objects in or out of the subtree: whatever was torn down
// goes wherever it now hangs, and whatever joined the subtree meanwhile goes too.
void World::destroy_now(SceneObject& obj) {
    std::vector<SceneObject*> objs;
    std::unordered_set<const SceneObject*> torn_down;
    for (;;) {
        // Collects what has not been torn down yet and repeats until a round finds nothing new,
        // because callbacks can attach more objects to the subtree.
        std::vector<SceneObject*> batch;
        for (SceneObject* o : obj.descendants(true, true))
            if (!torn_down.contains(o)) batch.push_back(o);
        if (batch.empty()) break;
        // The batch is in pre-order, so walking it backwards tears children down before their
        // parents.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
            SceneObject* o = *it;
            torn_down.insert(o);
            // Index loop: an on_destroy may add components.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                // Delivers the on_disable held back by the destroy request. A component that was
                // already disabled has both flags clear and does not get a second one.
                if (c.was_live_ || c.live_) c.on_disable();
                c.live_ = false;
                // on_destroy pairs with on_create, so a component that was never active gets
                // neither.
                if (c.created_) c.on_destroy();
            }
            scheduler_.on_destroy_requested(*o);
            for (auto& s : subsystems_) s->object_destroyed(*o);
        }
        objs.insert(objs.end(), batch.begin(), batch.end());
    }
    note_scene_change();  // caches holding pointers into the subtree must look again
    for (SceneObject* o : objs) {
        // Only the tops of the doomed groups are unlinked from surviving parents or from roots_.
        // Links between two torn-down objects can stay, as both are about to be freed.
        if (o->parent_ && torn_down.contains(o->parent_)) continue;
        if (o->parent_) {
            std::erase(o->parent_->children_, o);
        } else {
            roots_.erase(o);
        }
        o->parent_ = nullptr;
        o->transform_.world_changed();
    }
    for (SceneObject* o : objs) {
        for (auto& c : o->components_) {
            // From here on handles to the component resolve to null, while its memory is still
            // there for the cleanup below.
            release(slots().components, slots().free_components, c->id_);
            c->id_ = {};
            std::erase(start_queue_, c.get());
            if (c->started_) {
                for (std::size_t i = 0; i < phase_lists_.size(); ++i) {
                    auto& list = phase_lists_[i];
                    const auto it = std::find(list.begin(), list.end(), c.get());
                    if (it != list.end()) {
                        *it = nullptr;
                        phase_dirty_[i] = true;
                    }
                }
            }
        }
        o->in_scene_ = false;
    }
    // Free children before parents: children hold raw back-pointers only.
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
        SceneObject* o = *it;
        // The id is copied first because reset() frees the object that holds it.
        const HandleId id = o->id_;
        release(slots().objects, slots().free_objects, id);
        // The object may have its own destroy request waiting, which would otherwise leave a
        // dangling pointer in the queue.
        std::erase(destroy_queue_, o);
        --live_objects_;
        owned_[id.index].reset();
    }
}

void World::run_delayed_destroys() {
    // The index moves on only when an entry stays, since an erase shifts the next one into its
    // place.
    for (std::size_t i = 0; i < delayed_destroys_.size();) {
        auto& d = delayed_destroys_[i];
        SceneObject* target = d.target.get();
        if (!target) {
            delayed_destroys_.erase(delayed_destroys_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (clock_.now >= d.due) {
            // Erased before destroy is called, because its callbacks may add delayed destroys and
            // change this vector.
            delayed_destroys_.erase(delayed_destroys_.begin() + static_cast<std::ptrdiff_t>(i));
            destroy(target);
            continue;
        }
        ++i;
    }
}

void World::process_destroy_queue() {
    // A destroy requested inside on_destroy joins the same pass.
    while (!destroy_queue_.empty()) {
        SceneObject* o = destroy_queue_.front();
        // Taken off the queue before the teardown, whose callbacks can append to it and which
        // erases entries of its own.
        destroy_queue_.erase(destroy_queue_.begin());
        // The set is computed from the hierarchy now; a child detached since the request survives.
        destroy_now(*o);
    }
}

namespace {

// Pre-order: the first active match, else the first match (kept in `inactive`).
SceneObject* find_in(SceneObject& o, std::string_view name, SceneObject*& inactive) {
    if (o.name() == name) {
        if (o.active_in_hierarchy()) return &o;
        if (!inactive) inactive = &o;
    }
    for (SceneObject* c : o.children())
        if (SceneObject* found = find_in(*c, name, inactive)) return found;
    return nullptr;
}

}  // namespace

// Walks the tree in place: the main camera is looked up this way many times a frame.
SceneObject* World::find(std::string_view name) const {
    // Shared by all roots, so an active match under a later root beats an inactive one found
    // earlier.
    SceneObject* inactive = nullptr;
    for (SceneObject* r : roots_)
        if (SceneObject* found = find_in(*r, name, inactive)) return found;
    return inactive;
}

// Several roots may share a name, so when the rest of the path fails under one, the search goes on
// to the next. For "a/b" with two roots named "a", the second is tried if the first has no child
// "b".
SceneObject* World::find_path(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name_ != first) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* o = r->find_path(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

std::vector<SceneObject*> World::roots() const { return roots_.snapshot(); }

const TypeInfo* World::find_type(std::string_view name) const { return TypeRegistry::instance().find(name); }

// Goes root by root in pre-order. With include_inactive false, everything below an inactive object
// is passed over too.
Component* World::find_first(const TypeInfo& type, bool include_inactive) const {
    for (SceneObject* r : roots_)
        for (SceneObject* o : r->descendants(true, include_inactive))
            if (Component* c = o->get(type)) return c;
    return nullptr;
}

std::vector<Component*> World::find_all(const TypeInfo& type, bool include_inactive) const {
    std::vector<Component*> out;
    for (SceneObject* r : roots_)
        for (SceneObject* o : r->descendants(true, include_inactive))
            for (auto& c : o->components_)
                if (c->type().is_a(type)) out.push_back(c.get());
    return out;
}

// ---------------------------------------------------------------------------
// Messages

void World::send(SceneObject& obj, std::string_view name, const Value& arg) {
    // Index loop: a handler may add components. Checked per handler: one may
    // deactivate or destroy the object, and then the rest get nothing.
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        if (!obj.active_in_hierarchy_ || obj.pending_destroy()) return;
        // The reference survives a handler that adds components: the vector may move its pointers,
        // but not the component they own.
        Component& c = *obj.components_[i];
        const MethodInfo* m = c.type().method(name);
        // Components without a matching handler are skipped silently, as a message need not
        // concern every component.
        if (!m || !(m->expose & expose_message) || m->is_routine) continue;
        // An empty variant means that no argument was sent. Handlers without parameters run either
        // way and any argument is dropped; a handler with one parameter is skipped when there is
        // none.
        const bool has_arg = !std::holds_alternative<std::monostate>(arg);
        if (m->arity() == 0) {
            m->invoke(c, {});
        } else if (m->arity() == 1) {
            if (!has_arg) {
                log_once(c.type().name + "." + std::string(name) + ":noarg",
                         fmt::format("message '{}' to {} needs an argument; skipped", name, c.type().name));
                continue;
            }
            if (!m->invoke(c, std::span<const Value>(&arg, 1)))
                log_once(c.type().name + "." + std::string(name) + ":argtype",
                         fmt::format("message '{}' to {}: argument of type {} does not fit", name,
                                     c.type().name, value_type_name(value_type(arg))));
        }
    }
}

void World::send_up(SceneObject& obj, std::string_view name, const Value& arg) {
    Handle<SceneObject> cur(&obj);
    while (SceneObject* o = cur.get()) {
        // The parent is read before the handlers run, so the message climbs the original chain
        // even if a handler moves this object. The handles end the climb if the next object has
        // been destroyed by then.
        Handle<SceneObject> parent(o->parent());
        send(*o, name, arg);
        cur = parent;
    }
}

bool World::invoke(Component& comp, std::string_view method, std::span<const Value> args, unsigned expose) {
    const MethodInfo* m = comp.type().method(method);
    if (!m || m->is_routine || !(m->expose & expose)) {
        log_once(comp.type().name + "." + std::string(method) + ":unknown",
                 fmt::format("{} has no callable method '{}'", comp.type().name, method));
        return false;
    }
    // Drops surplus arguments: three values for a method of arity 1 become the first one. Too few
    // are passed on as they are, and m->invoke decides.
    if (static_cast<int>(args.size()) > m->arity()) args = args.first(static_cast<std::size_t>(m->arity()));
    if (!m->invoke(comp, args)) {
        log_once(comp.type().name + "." + std::string(method) + ":args",
                 fmt::format("{}.{}: arguments do not fit", comp.type().name, method));
        return false;
    }
    return true;
}

}  // namespace mf
