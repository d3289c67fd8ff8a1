#pragma once
// Timed routines: C++20 coroutines owned by a script and resumed by the
// engine between frames.
//
//   Routine Splash::LoadMainMenu() {
//       co_await wait(3);          // game time: stalls while the time scale is 0
//       co_await waitRealtime(1);  // real time
//       co_await endOfFrame();     // after this frame's late step
//       co_await nextFrame();      // the next frame's routine phase
//       co_await fadeOut();        // another routine, run to its end
//   }
//   startRoutine("LoadMainMenu", LoadMainMenu());
//
// A routine that awaits another runs it inside its own frame: the child
// starts at once, its waits are the parent's (the wait state lives in the
// root promise, which the engine polls), and when it ends the parent goes on
// in the same frame. An exception the child lets escape is rethrown in the
// parent at the co_await. The child's Routine is a temporary in the parent's
// coroutine frame, so stopping the root destroys the whole chain.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace bw {

class GameTime;

enum class WaitKind : std::uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame };

class Routine {
public:
    struct promise_type {
        using Handle = std::coroutine_handle<promise_type>;

        // Wait state; read and written on the root promise only.
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;          // game or real time to resume at
        std::uint64_t waitFrame = 0;   // frame in which the routine suspended
        Handle innermost;              // the frame that suspended (null: the root itself)
        const GameTime* clock = nullptr;  // the clock of the world that runs it, set when started

        std::exception_ptr error;
        promise_type* root = this;     // the routine the engine runs
        Handle parent;                 // the routine awaiting this one (null for a root)

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            // A child hands control straight back to its parent; a root
            // returns to the engine.
            struct Back {
                bool await_ready() const noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle h) const noexcept
                {
                    if (Handle p = h.promise().parent) return p;
                    return std::noop_coroutine();
                }
                void await_resume() const noexcept {}
            };
            return Back{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = promise_type::Handle;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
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
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    // The root's promise: its wait state and the error that ended it.
    promise_type& promise() const { return handle_.promise(); }
    // Runs the chain on from its innermost suspended frame to the next wait
    // or the root's end.
    void resume() const
    {
        promise_type& p = handle_.promise();
        (p.innermost ? p.innermost : handle_).resume();
    }
    void reset()
    {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    // co_await child(): runs the child to its end inside the awaiting routine.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        Handle await_suspend(Handle awaiting) const noexcept
        {
            promise_type& c = child.promise();
            c.parent = awaiting;
            c.root = awaiting.promise().root;
            return child;
        }
        void await_resume() const
        {
            if (child && child.promise().error) std::rethrow_exception(std::exchange(child.promise().error, nullptr));
        }
    };
    Awaiter operator co_await() const& noexcept { return {handle_}; }
    Awaiter operator co_await() const&& noexcept { return {handle_}; }

private:
    Handle handle_;
};

// What a routine awaits. Resolved against the clock of the world running the
// routine when it suspends.
struct WaitFor {
    WaitKind kind;
    double seconds = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitFor wait(double seconds) { return {WaitKind::GameTime, seconds}; }
inline WaitFor waitRealtime(double seconds) { return {WaitKind::RealTime, seconds}; }
inline WaitFor endOfFrame() { return {WaitKind::EndOfFrame, 0}; }
inline WaitFor nextFrame() { return {WaitKind::NextFrame, 0}; }

}  // namespace bw
