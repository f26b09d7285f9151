#pragma once

// Routines on C++20 coroutines. A Task is lazy: it runs only once started on a
// component (StartCoroutine / StartAsync) or through Routines::Start, or when
// another routine co_awaits it. A cancelled routine is destroyed, never resumed:
// destroying its outermost frame also destroys every Task it was awaiting.
//
// Compiler note (GCC 12): a lambda that owns something (captures a shared_ptr, a string
// by value...) written inside a co_await expression is destroyed twice, and so is any
// brace-initialised aggregate holding one. Name such a lambda before awaiting:
//     auto ready = [box] { return box->landed; };
//     co_await WaitUntil{ready};

#include "engine/core/CoroutineSupport.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

namespace detail {

/// One started routine: owns the outermost Task frame.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
    std::coroutine_handle<> root;
    Component* owner = nullptr; ///< null for routines started through Routines::Start
    bool async = false;         ///< survives deactivation; cancelled only on destroy
    bool cancelled = false;
    bool done = false;
    int running = 0;            ///< resume depth; destruction waits until it is 0

    ~RoutineState();
};

/// The routine whose code is running now (set while the scheduler resumes it).
RoutineState* CurrentRoutine();

// A Task that starts, or ends and hands back to its awaiter, passes control on without
// growing the stack. By symmetric transfer (await_suspend returns the next coroutine) where
// the compiler can make that a guaranteed tail call; WebAssembly without its tail-call
// feature has none, so there (or with ENGINE_RESUME_LOOP set) await_suspend leaves the next
// coroutine in a slot and Resume's loop resumes it once the current one has suspended.
#if !defined(ENGINE_RESUME_LOOP) && defined(__wasm__) && !defined(__wasm_tail_call__)
#define ENGINE_RESUME_LOOP 1
#endif
// AddressSanitizer's instrumented frames keep the compiler from making the transfer a tail call,
// so a sanitized build hands over through the loop too.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(ENGINE_RESUME_LOOP)
#define ENGINE_RESUME_LOOP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ENGINE_RESUME_LOOP)
#define ENGINE_RESUME_LOOP 1
#endif
#if ENGINE_RESUME_LOOP
/// The coroutine to resume next; set only between an await_suspend and its return.
inline thread_local std::coroutine_handle<> g_resumeNext;
using HandOffResult = void;
inline void HandOff(std::coroutine_handle<> next) noexcept { g_resumeNext = next; }
/// Resumes `handle` and every coroutine handed on from it, until one suspends on a wait.
inline void Resume(std::coroutine_handle<> handle) {
    while (handle) {
        handle.resume();
        handle = std::exchange(g_resumeNext, {});
    }
}
#else
using HandOffResult = std::coroutine_handle<>;
inline std::coroutine_handle<> HandOff(std::coroutine_handle<> next) noexcept {
    return next ? next : std::noop_coroutine();
}
inline void Resume(std::coroutine_handle<> handle) { handle.resume(); }
#endif

} // namespace detail

class [[nodiscard]] Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            detail::HandOffResult await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                return detail::HandOff(h.promise().continuation);
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool done() const { return !handle_ || handle_.done(); }
    /// Gives up ownership of the frame (the routine scheduler takes it).
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

    // Awaiting a Task runs it inside the awaiting routine and resumes when it ends;
    // an exception it threw is rethrown in the awaiting routine.
    bool await_ready() const noexcept { return done(); }
    detail::HandOffResult await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return detail::HandOff(handle_);
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

/// Handle of a started routine; can be stopped or awaited. Empty when nothing started.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<detail::RoutineState> state) : state_(std::move(state)) {}
    /// True while the routine has neither finished nor been stopped.
    bool running() const;
    const std::weak_ptr<detail::RoutineState>& state() const { return state_; }

    // Awaiting a started routine waits (frame by frame) until it has ended.
    bool await_ready() const { return !running(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const {}

private:
    std::weak_ptr<detail::RoutineState> state_;
};

// Leaf awaitables. Each registers the suspended routine with the scheduler of the
// running engine; they are only valid inside a started routine.

/// Resumes once `seconds` of game time (scaled) have passed.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes once `seconds` of real time (unscaled, unaffected by pausing) have passed.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes once `milliseconds` of real time have passed.
struct WaitMilliseconds {
    int milliseconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame, after drawing.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the first frame (after Update) in which `condition` holds; tested at once.
/// A class with a constructor, not an aggregate: GCC 12 destroys brace-initialised
/// aggregate temporaries of a co_await expression twice.
class WaitUntil {
public:
    template <class F>
    explicit WaitUntil(F&& condition) : condition_(std::forward<F>(condition)) {}

    bool await_ready() const { return condition_(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

/// Routines that belong to no component (tests, the app, services).
struct Routines {
    /// Starts `task` now; it runs until its first wait before this returns.
    static Coroutine Start(Task task);
    static void Stop(const Coroutine& routine);
};

} // namespace engine
