#pragma once
// Waiting routines: C++20 coroutines owned by a component and resumed by the
// scheduler in the scheduler phase of the frame. A routine body runs
// synchronously up to its first co_await inside the start call.
//
//   mf::Routine Door::Open() {
//       co_await mf::wait(0.5f);     // scaled seconds
//       open = true;
//   }
//
// A routine never resumes after its owner was deactivated or destroyed, so a
// member routine may use `this` freely; other objects must be held as handles.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace mf {

class Scheduler;

class Routine {
public:
    struct promise_type {
        std::uint64_t record_id = 0;  // set by the scheduler when started

        // Frames come from a free list per size: a weapon starting a routine
        // per shot allocates nothing once the first frames are back.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // The scheduler takes ownership of the frame.
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_{};
};

// Names one started routine; done() once it finished, was stopped or its owner went away.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    bool done() const;
    bool valid() const { return id_ != 0; }
    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_ = 0;
};

namespace detail {
enum class WaitKind { none, next_frame, scaled, real, frames, routine };
// False when the routine goes on at once instead (until_done of a routine that already ended).
bool register_wait(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double amount, std::uint64_t other);
}  // namespace detail

struct WaitAwaiter {
    detail::WaitKind kind;
    double amount = 0;
    std::uint64_t other = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) { detail::register_wait(h, kind, amount, other); }
    void await_resume() const noexcept {}
};

struct UntilDoneAwaiter {
    RoutineHandle target;
    // Decided in await_suspend, where the scheduler knows whether the waiting
    // routine was stopped: a stopped routine ends here even if the target ended.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        return detail::register_wait(h, detail::WaitKind::routine, 0, target.id());
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter next_frame() { return {detail::WaitKind::next_frame}; }
inline WaitAwaiter wait(double seconds) { return {detail::WaitKind::scaled, seconds}; }
inline WaitAwaiter wait_real(double seconds) { return {detail::WaitKind::real, seconds}; }
inline WaitAwaiter wait_frames(int frames) { return {detail::WaitKind::frames, static_cast<double>(frames)}; }
inline UntilDoneAwaiter until_done(RoutineHandle h) { return {h}; }

}  // namespace mf
