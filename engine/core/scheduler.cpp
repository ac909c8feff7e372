/*
 * Runs delayed method calls and coroutine routines for components. Timed calls collect in one
 * list, routines in a table keyed by id, and each run_phase first fires the calls that are due,
 * then resumes the routines whose waits are over. A routine's co_await reaches register_wait,
 * which writes the wait into its record; wait_over later tests that record against the world
 * clock. Stopping and cancelling mostly mark entries, and the entries are erased at the end of the
 * phase, so ids and indexes gathered earlier in a phase stay usable. Coroutine frames come from a
 * per-thread pool at the top.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>
#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// Both arguments are still evaluated and discarded, so variables used only for poisoning raise no
// unused warnings in ordinary builds.
#define MF_POISON(p, n) ((void)(p), (void)(n))
#define MF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace mf {

namespace {
constexpr int kMaxStartDepth = 32;

// Null covers an owner that has already gone, since callers pass the result of a handle lookup.
// Routines need an active owner; timed calls in run_phase do not use this test and also fire on
// inactive objects.
bool owner_can_run(const Component* c) {
    return c && c->object().active_in_hierarchy() && !c->object().pending_destroy();
}

// Only the flag on the topmost ancestor counts, so a child follows its root whatever its own
// setting.
bool persistent(const Component& c) {
    const SceneObject* o = &c.object();
    while (o->parent()) o = o->parent();
    return o->keep_across_loads();
}
}  // namespace

// ---------------------------------------------------------------------------
// Routine frames

namespace {

// Freed frames by size class (64-byte steps), linked through their first
// bytes. Larger frames go straight to the heap. A frame on the list is
// poisoned under the address sanitizer, so a stale use still reports.
class FramePool {
public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kClasses = 32;

    // Each block is unpoisoned before its link is read, because give() poisons the link along with
    // the rest. Setting closed_ last sends later frees on this thread straight to the heap.
    ~FramePool() {
        for (std::size_t c = 0; c < kClasses; ++c)
            while (Node* head = free_[c]) {
                MF_UNPOISON(head, c * kStep);
                free_[c] = head->next;
                ::operator delete(static_cast<void*>(head));
            }
        closed_ = true;
    }
    // Frames still destroyed after the thread's pool went (a world torn down
    // late) go back to the heap.
    static bool closed() { return closed_; }
    // Rounds up to whole steps: 100 bytes gives (100 + 63) / 64 = class 2, a 128-byte block. The
    // largest pooled size is 31 * 64 = 1984 bytes; 1985 gives class 32, which is out of range and
    // goes to the heap.
    static std::size_t class_of(std::size_t size) { return (size + kStep - 1) / kStep; }
    void* take(std::size_t size) {
        const std::size_t c = class_of(size);
        if (c >= kClasses) return ::operator new(size);
        if (Node* head = free_[c]) {
            // The link must be readable before the list can advance; the second unpoison then
            // opens the whole block for the new frame.
            MF_UNPOISON(head, sizeof(Node));
            free_[c] = head->next;
            MF_UNPOISON(head, c * kStep);
            return head;
        }
        // Allocates the full class size, not the requested one, so the block can later serve any
        // frame of the same class.
        return ::operator new(c * kStep);
    }
    // The size must be the one passed to take(), since it alone decides which list the block
    // joins. A wrong class would hand out a block too small for its next user.
    void give(void* frame, std::size_t size) noexcept {
        const std::size_t c = class_of(size);
        if (c >= kClasses) {
            ::operator delete(frame);
            return;
        }
        auto* node = static_cast<Node*>(frame);
        node->next = free_[c];
        free_[c] = node;
        MF_POISON(frame, c * kStep);
    }

private:
    struct Node {
        Node* next;
    };
    std::array<Node*, kClasses> free_{};
    // A plain bool with no destructor, kept outside the pool object so that it can still be read
    // after the pool has been destroyed.
    static thread_local bool closed_;
};

thread_local bool FramePool::closed_ = false;

FramePool& frame_pool() {
    thread_local FramePool pool;
    return pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return FramePool::closed() ? ::operator new(size) : frame_pool().take(size);
}

// Pooled blocks were obtained with ::operator new as well, so a frame taken while the pool was
// open can be freed directly once it has closed.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (FramePool::closed()) ::operator delete(frame);
    else frame_pool().give(frame, size);
}

namespace detail {
bool register_wait(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double amount, std::uint64_t other) {
    return World::current()->scheduler().register_wait(h, kind, amount, other);
}
}  // namespace detail

// Without a current world nothing can be running, so every handle counts as done.
bool RoutineHandle::done() const {
    World* w = World::current();
    return !w || w->scheduler().routine_done(id_);
}

// Frames are destroyed directly, not through finish(), so no waiting routine is woken during
// teardown. Finished records hold an empty handle and are skipped.
Scheduler::~Scheduler() {
    for (auto& [id, r] : routines_)
        if (r.coro) r.coro.destroy();
}

// ---------------------------------------------------------------------------
// Timed calls

bool Scheduler::schedule(Component& comp, std::string_view method, double delay, double interval, bool real) {
    const MethodInfo* m = comp.type().method(method);
    // The method is checked when the call is scheduled, so run_phase can later invoke it with no
    // arguments and without another lookup.
    if (!m || m->is_routine || !(m->expose & expose_timed) || m->arity() != 0) {
        log_once(comp.type().name + "." + std::string(method) + ":timed",
                 fmt::format("timed call '{}' on {}: no such 0-argument method; not scheduled", method,
                             comp.type().name));
        return false;
    }
    if (comp.object().pending_destroy()) return false;
    const Clock& clock = world_.clock();
    TimedCall call;
    // The due time belongs to the clock chosen by `real`, and run_phase must compare it with that
    // same clock. The sequence number keeps calls with equal due times in scheduling order.
    call.due = (real ? clock.unscaled_now : clock.now) + delay;
    call.seq = next_call_seq_++;
    call.target = Handle<Component>(&comp);
    call.method = m;
    call.interval = interval;
    call.real = real;
    calls_.push_back(call);
    return true;
}

bool Scheduler::call_later(Component& comp, std::string_view method, double delay) {
    return schedule(comp, method, delay, 0, false);
}

bool Scheduler::call_later_real(Component& comp, std::string_view method, double delay) {
    return schedule(comp, method, delay, 0, true);
}

bool Scheduler::call_repeating(Component& comp, std::string_view method, double first, double interval) {
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // intervals. An interval of 0 would otherwise be taken for a one-shot call.
    if (!(interval > 0)) {
        log_engine("call_repeating '{}' on {}: interval {} must be positive; not scheduled", method,
                   comp.type().name, interval);
        return false;
    }
    return schedule(comp, method, first, interval, false);
}

void Scheduler::cancel(const Component& comp, std::string_view method) {
    // Entries are only marked here, because run_phase may be walking indexes into calls_ when a
    // called method cancels something.
    for (auto& c : calls_)
        if (c.target == &comp && c.method->name == method) c.cancelled = true;
}

void Scheduler::cancel_all(const Component& comp) {
    for (auto& c : calls_)
        if (c.target == &comp) c.cancelled = true;
}

bool Scheduler::is_pending(const Component& comp, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const TimedCall& c) {
        return !c.cancelled && c.target == &comp && c.method->name == method;
    });
}

std::size_t Scheduler::pending_calls() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const TimedCall& c) {
        return !c.cancelled && c.target;
    }));
}

// ---------------------------------------------------------------------------
// Routines

RoutineHandle Scheduler::start(Component& owner, std::string_view name, Routine routine) {
    // On each early return the frame is still owned by the `routine` parameter, whose destructor
    // frees it without the body having run.
    if (!routine.valid()) return {};
    if (!owner_can_run(&owner)) {
        log_engine("routine '{}' on {} ('{}'): the owner is not active; not started", name, owner.type().name,
                   owner.object().name());
        return {};
    }
    // With a limit of 32, a routine that starts itself before its first co_await gets 32 levels,
    // and the next start is refused before the native stack runs out.
    if (start_depth_ >= kMaxStartDepth) {
        log_engine("routine '{}' on {}: nested starts deeper than {}; refused", name, owner.type().name,
                   kMaxStartDepth);
        return {};
    }
    const std::uint64_t id = next_routine_id_++;
    RoutineRecord& r = routines_[id];
    r.id = id;
    r.owner = Handle<Component>(&owner);
    r.name = std::string(name);
    r.coro = routine.release();
    // Must be set before the first resume: the body may reach a co_await at once, and
    // register_wait finds the record through this id.
    r.coro.promise().record_id = id;
    // Only starts nest: a routine resumed by the scheduler begins a chain at depth 0.
    ++start_depth_;
    resume(id);
    --start_depth_;
    // The routine may already have finished inside resume(), in which case the handle returned
    // here reports done immediately.
    return RoutineHandle(id);
}

RoutineHandle Scheduler::start_by_name(Component& owner, std::string_view name, std::span<const Value> args) {
    const MethodInfo* m = owner.type().method(name);
    if (!m || !m->is_routine) {
        log_once(owner.type().name + "." + std::string(name) + ":routine",
                 fmt::format("routine '{}' on {}: unknown routine; not started", name, owner.type().name));
        return {};
    }
    // Making the routine only creates its frame, which begins suspended; no line of the body runs
    // until start() accepts it.
    Routine r;
    if (!m->make_routine(owner, args, r)) {
        log_engine("routine '{}' on {}: wrong arguments ({} given, {} expected); not started", name,
                   owner.type().name, args.size(), m->arity());
        return {};
    }
    return start(owner, name, std::move(r));
}

bool Scheduler::register_wait(std::coroutine_handle<Routine::promise_type> h, detail::WaitKind kind, double amount,
                              std::uint64_t other) {
    RoutineRecord* r = find_record(h.promise().record_id);
    // A stopped routine always suspends, and resume() then ends it.
    if (kind == detail::WaitKind::routine && routine_done(other) && !(r && r->stopped)) return false;
    // With no record there is nothing to wake the routine later, so it simply stays suspended.
    if (!r) return true;
    const Clock& clock = world_.clock();
    r->wait = kind;
    r->awaiting = other;
    // A fresh number for each wait gives the resume order in run_phase and also lets it notice
    // that a routine has moved on to another wait.
    r->wait_seq = next_wait_seq_++;
    r->start_frame = clock.frame_count;
    switch (kind) {
        case detail::WaitKind::scaled: r->until = clock.now + amount; break;
        case detail::WaitKind::real: r->until = clock.unscaled_now + amount; break;
        // Zero and negative counts become 1. A wait of 3 begun in frame 10 is over in frame 13,
        // while a wait of 0 is over in frame 11.
        case detail::WaitKind::frames: r->frames_left = std::max<std::int64_t>(1, static_cast<std::int64_t>(amount)); break;
        default: break;
    }
    return true;
}

bool Scheduler::wait_over(const RoutineRecord& r) const {
    const Clock& clock = world_.clock();
    if (r.finished || r.stopped || r.running || !r.coro) return false;
    // Never in the frame the wait began.
    if (clock.frame_count <= r.start_frame) return false;
    switch (r.wait) {
        case detail::WaitKind::next_frame: return true;
        case detail::WaitKind::scaled: return clock.now >= r.until;
        case detail::WaitKind::real: return clock.unscaled_now >= r.until;
        case detail::WaitKind::frames:
            return clock.frame_count >= r.start_frame + static_cast<std::uint64_t>(r.frames_left);
        case detail::WaitKind::routine: return routine_done(r.awaiting);
        case detail::WaitKind::none: return false;
    }
    return false;
}

void Scheduler::resume(std::uint64_t id) {
    RoutineRecord* r = find_record(id);
    // The running test prevents resuming a coroutine that is already on the call stack, which
    // would be undefined behaviour.
    if (!r || !r->coro || r->running) return;
    r->running = true;
    // Cleared first so that an old wait cannot match again; the next co_await fills it in.
    r->wait = detail::WaitKind::none;
    r->coro.resume();
    r = find_record(id);  // the map may have grown; records stay put, but be safe
    if (!r) return;
    r->running = false;
    // A stop requested while the body was running only set a flag, and takes effect here once
    // control has come back.
    if (r->coro.done() || r->stopped) finish(*r);
}

// Ends a routine (finished or stopped) and wakes whoever waits for it.
void Scheduler::finish(RoutineRecord& r) {
    if (r.finished) return;
    // Set before the frame is destroyed, because destructors of the routine's locals may call back
    // into the scheduler and must find this routine already ended.
    r.finished = true;
    if (r.coro) {
        r.coro.destroy();
        r.coro = {};
    }
    ended_.push_back(r.id);
    // Routines only ever resume in the scheduler phase: an end anywhere else (a
    // stop from a frame callback, a destroy, a deactivation, a load) wakes the
    // waiters through wait_over in the next one.
    if (!in_phase_) return;
    const std::uint64_t done_id = r.id;
    // Ids are gathered before anything is resumed, since a woken routine may start others and
    // change the table during the walk.
    std::vector<std::uint64_t> waiters;
    for (auto& [id, other] : routines_)
        if (other.wait == detail::WaitKind::routine && other.awaiting == done_id && !other.finished) waiters.push_back(id);
    std::sort(waiters.begin(), waiters.end(), [&](std::uint64_t a, std::uint64_t b) {
        return routines_[a].wait_seq < routines_[b].wait_seq;
    });
    // Waiters resume directly, without wait_over, so a chain unwinds in one phase: if A waits for
    // B and B for C, the end of C can run B and then A. Waiters whose owner cannot run are ended
    // instead.
    for (std::uint64_t w : waiters) {
        RoutineRecord* wr = find_record(w);
        if (wr && owner_can_run(wr->owner.get())) resume(w);
        else if (wr) end_routine(*wr);
    }
}

void Scheduler::end_routine(RoutineRecord& r) {
    if (r.finished) return;
    r.stopped = true;
    if (r.running) return;  // it ends at its next co_await
    finish(r);
}

void Scheduler::stop(const Component& owner, std::string_view name) {
    std::vector<std::uint64_t> ids;
    for (auto& [id, r] : routines_)
        if (!r.finished && r.owner == &owner && r.name == name) ids.push_back(id);
    // Ids grow with each start, so sorting ends the routines in start order instead of the table's
    // iteration order. Each is looked up again because ending one may affect the others.
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids)
        if (RoutineRecord* r = find_record(id)) end_routine(*r);
}

void Scheduler::stop_all(const Component& owner) {
    std::vector<std::uint64_t> ids;
    for (auto& [id, r] : routines_)
        if (!r.finished && r.owner == &owner) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids)
        if (RoutineRecord* r = find_record(id)) end_routine(*r);
}

bool Scheduler::is_running(const Component& owner, std::string_view name) const {
    for (const auto& [id, r] : routines_)
        if (!r.finished && !r.stopped && r.owner == &owner && r.name == name) return true;
    return false;
}

bool Scheduler::routine_done(std::uint64_t id) const {
    const RoutineRecord* r = find_record(id);
    // A missing record means finished, since release_finished erases records only after their
    // routine has ended.
    return !r || r->finished;
}

std::size_t Scheduler::running_routines() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& e) { return !e.second.finished; }));
}

Scheduler::RoutineRecord* Scheduler::find_record(std::uint64_t id) {
    const auto it = routines_.find(id);
    return it == routines_.end() ? nullptr : &it->second;
}

const Scheduler::RoutineRecord* Scheduler::find_record(std::uint64_t id) const {
    const auto it = routines_.find(id);
    return it == routines_.end() ? nullptr : &it->second;
}

void Scheduler::release_finished() {
    for (std::uint64_t id : ended_) routines_.erase(id);
    ended_.clear();
}

// ---------------------------------------------------------------------------
// The scheduler phase

void Scheduler::run_phase() {
    const Clock& clock = world_.clock();
    in_phase_ = true;

    // 1. Timed calls due when the phase began, by due time then scheduling order.
    std::vector<DueCall>& due = due_;
    due.clear();
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const TimedCall& c = calls_[i];
        if (c.cancelled) continue;
        const double t = c.real ? clock.unscaled_now : clock.now;
        // Indexes are stored, not pointers, because invoked methods may append to calls_ and move
        // its storage. Calls added during this phase are not in the list and wait for a later one,
        // even with zero delay.
        if (c.due <= t) due.push_back({c.due, c.seq, i});
    }
    std::sort(due.begin(), due.end(), [](const DueCall& a, const DueCall& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (const DueCall& d : due) {
        // Look the call up again: an earlier call may have cancelled it.
        TimedCall* it = &calls_[d.index];
        if (it->cancelled) continue;
        Component* target = it->target.get();
        if (!target || target->object().pending_destroy()) {
            it->cancelled = true;
            continue;
        }
        const MethodInfo* m = it->method;
        if (it->interval > 0) {
            // Advances from the old due time, so late frames cause no drift. With due 1.0,
            // interval 0.5 and the clock at 2.2, it fires once now, moves to 1.5, and catches up
            // by one call per phase.
            it->due += it->interval;
        } else {
            // Retired before the invoke, so the method sees itself as no longer pending and may
            // schedule itself again.
            it->cancelled = true;
        }
        // The entry pointer must not be used after this, since the method may have grown calls_;
        // that is why the method pointer was copied out.
        m->invoke(*target, {});
    }
    std::erase_if(calls_, [](const TimedCall& c) { return c.cancelled || !c.target; });

    // 2. Routines whose waits ended, in the order the waits began.
    std::vector<std::pair<std::uint64_t, std::uint64_t>>& ready = ready_;
    ready.clear();
    for (const auto& [id, r] : routines_)
        if (wait_over(r)) ready.emplace_back(r.wait_seq, id);
    std::sort(ready.begin(), ready.end());
    for (const auto& [seq, id] : ready) {
        RoutineRecord* r = find_record(id);
        // An earlier routine may have stopped this one, or woken it so that it now waits for
        // something else; the changed sequence number reveals the latter.
        if (!r || !wait_over(*r) || r->wait_seq != seq) continue;
        if (!owner_can_run(r->owner.get())) {
            end_routine(*r);
            continue;
        }
        resume(id);
    }
    release_finished();
    in_phase_ = false;
}

// Only routines end on deactivation; timed calls stay scheduled.
void Scheduler::on_object_deactivated(const SceneObject& obj) {
    for (const auto& c : obj.components()) stop_all(*c);
}

void Scheduler::on_destroy_requested(const SceneObject& obj) {
    for (const auto& c : obj.components()) {
        cancel_all(*c);
        stop_all(*c);
    }
}

void Scheduler::on_scene_unload() {
    for (auto& c : calls_) {
        const Component* t = c.target.get();
        if (!t || !persistent(*t)) c.cancelled = true;
    }
    std::vector<std::uint64_t> ids;
    for (auto& [id, r] : routines_) {
        const Component* o = r.owner.get();
        if (!r.finished && (!o || !persistent(*o))) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids)
        if (RoutineRecord* r = find_record(id)) end_routine(*r);
    // During a phase the records must survive until its loops are done, so run_phase releases them
    // itself.
    if (!in_phase_) release_finished();
}

}  // namespace mf
