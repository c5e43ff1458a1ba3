#pragma once
// Timed sequences: C++20 coroutines driven by the Scheduler.
//
//   Sequence Foo::blink() {
//       co_await seconds(1.5);   // game time: stands still while the time scale is 0
//       co_await nextFrame();
//       co_await realSeconds(2); // unscaled time
//   }
//   start(blink());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace cs {

class Scheduler;

class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        uint32_t slot = 0;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    // The scheduler takes ownership of the frame.
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

enum class WaitClock { Game, Real, Frame };

struct WaitAwaiter {
    WaitClock clock;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits x seconds of game time, counted from the game time of the current frame.
inline WaitAwaiter seconds(double x) { return {WaitClock::Game, x}; }
// Waits x seconds of unscaled (real) time.
inline WaitAwaiter realSeconds(double x) { return {WaitClock::Real, x}; }
// Resumes on the next frame.
inline WaitAwaiter nextFrame() { return {WaitClock::Frame, 0}; }

}  // namespace cs
