#pragma once
// Timed calls by method name and waiting routines. Both run in the scheduler
// phase of the frame: first the timed calls that were due when the phase
// began, then the routines whose waits ended, in the order the waits began.
#include <coroutine>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/node_recycler.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/value.hpp"

namespace mf {

class Component;
class SceneObject;
struct MethodInfo;
class World;

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // ---- Timed calls (0-argument methods exposed for timed calls) ----
    bool call_later(Component& comp, std::string_view method, double delay);
    bool call_later_real(Component& comp, std::string_view method, double delay);
    bool call_repeating(Component& comp, std::string_view method, double first, double interval);
    void cancel(const Component& comp, std::string_view method);
    void cancel_all(const Component& comp);
    bool is_pending(const Component& comp, std::string_view method) const;
    std::size_t pending_calls() const;

    // ---- Routines ----
    RoutineHandle start(Component& owner, std::string_view name, Routine routine);
    RoutineHandle start_by_name(Component& owner, std::string_view name, std::span<const Value> args);
    void stop(const Component& owner, std::string_view name);
    void stop_all(const Component& owner);
    bool is_running(const Component& owner, std::string_view name) const;
    bool routine_done(std::uint64_t id) const;
    std::size_t running_routines() const;

    // Frame loop entry: the scheduler phase.
    void run_phase();
    // Drops everything owned by components of `obj` (destroy request, deactivation).
    void on_object_deactivated(const SceneObject& obj);
    void on_destroy_requested(const SceneObject& obj);
    // Scene unload: everything not owned by a persistent object goes.
    void on_scene_unload();

    // Called by awaiters.
    bool register_wait(std::coroutine_handle<Routine::promise_type> h, detail::WaitKind kind, double amount,
                       std::uint64_t other);

private:
    struct TimedCall {
        double due = 0;
        std::uint64_t seq = 0;
        Handle<Component> target;
        const MethodInfo* method = nullptr;
        double interval = 0;  // > 0: repeating
        bool real = false;
        bool cancelled = false;
    };
    struct RoutineRecord {
        std::uint64_t id = 0;
        Handle<Component> owner;
        std::string name;
        std::coroutine_handle<Routine::promise_type> coro{};
        detail::WaitKind wait = detail::WaitKind::none;
        double until = 0;
        std::int64_t frames_left = 0;
        std::uint64_t wait_seq = 0;
        std::uint64_t awaiting = 0;  // routine id for until_done
        std::uint64_t start_frame = 0;
        bool running = false;
        bool stopped = false;
        bool finished = false;
    };

    bool schedule(Component& comp, std::string_view method, double delay, double interval, bool real);
    bool wait_over(const RoutineRecord& r) const;
    void resume(std::uint64_t id);
    void finish(RoutineRecord& r);
    void release_finished();
    RoutineRecord* find_record(std::uint64_t id);
    const RoutineRecord* find_record(std::uint64_t id) const;
    void end_routine(RoutineRecord& r);

    struct DueCall {
        double due;
        std::uint64_t seq;
        std::size_t index;  // calls_ only grows during the phase
    };

    World& world_;
    std::vector<TimedCall> calls_;
    std::uint64_t next_call_seq_ = 1;
    // Records come and go with every routine: their nodes are recycled.
    using RecordMap = std::unordered_map<std::uint64_t, RoutineRecord, std::hash<std::uint64_t>,
                                         std::equal_to<>,
                                         RecyclingAllocator<std::pair<const std::uint64_t, RoutineRecord>>>;
    NodeRecycler record_pool_;
    RecordMap routines_{RecordMap::allocator_type{record_pool_}};
    // The phase's lists, kept between frames.
    std::vector<DueCall> due_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ready_;  // (wait_seq, id)
    std::vector<std::uint64_t> ended_;  // records whose frames can be freed
    std::uint64_t next_routine_id_ = 1;
    std::uint64_t next_wait_seq_ = 1;
    int start_depth_ = 0;
    bool in_phase_ = false;
};

}  // namespace mf
