#pragma once
// Timed routines: C++20 coroutines owned by a script and resumed by the
// engine between frames.
//
//   Routine Splash::LoadMainMenu() {
//       co_await wait(3);          // game time: stalls while the time scale is 0
//       co_await waitRealtime(1);  // real time
//       co_await endOfFrame();     // after this frame's late step
//       co_await nextFrame();      // the next frame's routine phase
//   }
//   startRoutine("LoadMainMenu", LoadMainMenu());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace bw {

enum class WaitKind : std::uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame };

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;          // game or real time to resume at
        std::uint64_t waitFrame = 0;   // frame in which the routine suspended
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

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
    promise_type& promise() const { return handle_.promise(); }
    void reset()
    {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

// What a routine awaits. Resolved against the current world's clock when
// the routine suspends.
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
