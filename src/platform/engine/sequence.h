#pragma once
// Sequences: multi-step routines written as C++20 coroutines.
//
//   Sequence FadeIn() {
//       co_await WaitForSeconds(0.5f);
//       co_await NextFrame();
//       co_await OtherSequence();      // runs the child to completion first
//   }
//   StartSequence(FadeIn());
//
// A Sequence is lazy: nothing runs until a component starts it. The runtime resumes it in the frame phase
// that matches what it waits for.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/async_operation.h"

namespace kora {

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
};
struct NextFrame {};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

enum class WaitKind : uint8_t {
    None,
    Seconds,
    Realtime,
    NextFrame,
    FixedUpdate,
    EndOfFrame,
    Until,
    Async,
    Child
};

class Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;              // Seconds / Realtime
        int64_t waitFrame = 0;            // frame (or fixed step) in which the wait began
        bool failed = false;              // an exception escaped; the whole sequence stops
        std::function<bool()> predicate;  // Until (true = go on)
        AsyncOperationPtr operation;      // Async
        Handle child;                     // Child

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForFixedUpdate);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        std::suspend_always await_transform(AsyncOperationPtr op);
        template <class Op>
        std::suspend_always await_transform(std::shared_ptr<Op> op) {
            return await_transform(AsyncOperationPtr(std::move(op)));
        }
        std::suspend_always await_transform(Sequence child);
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame to the runner, which destroys it.
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_{};
};

}  // namespace kora
