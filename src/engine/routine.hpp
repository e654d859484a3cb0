#pragma once
// Routines: C++20 coroutines that a component runs across frames.
//
//     engine::Routine Blink() {
//         for (;;) {
//             light.set_enabled(!light.enabled());
//             co_await engine::seconds(0.5f);
//         }
//     }
//     start_routine("Blink", Blink());
//
// A routine runs synchronously up to its first wait. It waits on scaled seconds, unscaled
// seconds, the next frame, the end of the frame, a condition, or another routine
// (`co_await Other();` runs Other to its end first). It stops when its component is destroyed
// or its object deactivated, or when stopped by name. An exception thrown out of a routine
// is logged and ends it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct RoutineTask;
}

struct WaitSeconds {
    float seconds = 0.0f;
    bool unscaled = false;
};
struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitCondition {
    std::function<bool()> done;
};

// Scaled game seconds (a time scale of 0 holds the routine).
inline WaitSeconds seconds(float t) {
    return WaitSeconds{t, false};
}
// Real seconds, unaffected by the time scale.
inline WaitSeconds real_seconds(float t) {
    return WaitSeconds{t, true};
}
inline WaitNextFrame next_frame() {
    return {};
}
inline WaitEndOfFrame end_of_frame() {
    return {};
}
// Resumes in the first frame (after this one) in which `condition` holds.
inline WaitCondition wait_until(std::function<bool()> condition) {
    return WaitCondition{std::move(condition)};
}
inline WaitCondition wait_while(std::function<bool()> condition) {
    return WaitCondition{[c = std::move(condition)] { return !c(); }};
}

using RoutineId = std::uint64_t;

class Routine {
  public:
    struct promise_type;
    using handle_type = std::coroutine_handle<promise_type>;

    template <class Wait>
    struct Awaiter {
        detail::RoutineTask* task;
        Wait wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(handle_type::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        Awaiter<WaitSeconds> await_transform(WaitSeconds w) noexcept { return {task, w}; }
        Awaiter<WaitNextFrame> await_transform(WaitNextFrame w) noexcept { return {task, w}; }
        Awaiter<WaitEndOfFrame> await_transform(WaitEndOfFrame w) noexcept { return {task, w}; }
        Awaiter<WaitCondition> await_transform(WaitCondition w) noexcept {
            return {task, std::move(w)};
        }
        // Runs another routine to its end, then goes on.
        Awaiter<Routine> await_transform(Routine&& child) noexcept {
            return {task, std::move(child)};
        }
    };

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    bool valid() const noexcept { return static_cast<bool>(handle_); }
    // Hands the coroutine over to whoever runs it.
    handle_type release() noexcept { return std::exchange(handle_, {}); }

  private:
    explicit Routine(handle_type h) noexcept : handle_(h) {}
    handle_type handle_;
};

namespace detail {
void set_wait(RoutineTask& task, const WaitSeconds& w) noexcept;
void set_wait(RoutineTask& task, const WaitNextFrame& w) noexcept;
void set_wait(RoutineTask& task, const WaitEndOfFrame& w) noexcept;
void set_wait(RoutineTask& task, WaitCondition&& w) noexcept;
void set_wait(RoutineTask& task, Routine&& child) noexcept;
}  // namespace detail

template <class Wait>
void Routine::Awaiter<Wait>::await_suspend(std::coroutine_handle<>) noexcept {
    detail::set_wait(*task, std::move(wait));
}

}  // namespace engine
