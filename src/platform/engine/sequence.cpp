/*
 * Records in the coroutine's promise what a co_await waits for and then suspends; nothing here
 * resumes a coroutine. SequenceRunner::Ready reads the record back, so the wait kind and the
 * fields that go with it must be set together. Frame waits note the frame they began in and
 * fixed-update waits the step count, which lets the runner hold them until a later one.
 */
#include "platform/engine/sequence.h"

#include <exception>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

using P = Sequence::promise_type;

// The exception ends here instead of leaving resume(), so the coroutine reaches its final suspend
// point and looks done. The flag is how Step tells this from a normal end, and it stops the
// parents as well.
void P::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Sequence stopped by an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("Sequence stopped by an exception");
    }
}

std::suspend_always P::await_transform(WaitForSeconds w) {
    const TimeState& t = Runtime::Get().time();
    wait = WaitKind::Seconds;
    resumeAt = static_cast<double>(t.time) + w.seconds;
    waitFrame = t.frameCount;
    return {};
}

std::suspend_always P::await_transform(WaitForSecondsRealtime w) {
    const TimeState& t = Runtime::Get().time();
    wait = WaitKind::Realtime;
    resumeAt = static_cast<double>(t.unscaledTime) + w.seconds;
    waitFrame = t.frameCount;
    return {};
}

std::suspend_always P::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    waitFrame = Runtime::Get().time().frameCount;
    return {};
}

std::suspend_always P::await_transform(WaitForFixedUpdate) {
    wait = WaitKind::FixedUpdate;
    waitFrame = Runtime::Get().time().fixedStepCount;
    return {};
}

std::suspend_always P::await_transform(WaitForEndOfFrame) {
    wait = WaitKind::EndOfFrame;
    waitFrame = Runtime::Get().time().frameCount;
    return {};
}

std::suspend_always P::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    predicate = std::move(w.predicate);
    waitFrame = Runtime::Get().time().frameCount;
    return {};
}

// Stored as an Until wait with the condition negated, so the runner needs no separate case for it.
std::suspend_always P::await_transform(WaitWhile w) {
    wait = WaitKind::Until;
    predicate = [p = std::move(w.predicate)] { return !p(); };
    waitFrame = Runtime::Get().time().frameCount;
    return {};
}

// A null operation is accepted: Ready counts it as done from the next frame on.
std::suspend_always P::await_transform(AsyncOperationPtr op) {
    wait = WaitKind::Async;
    operation = std::move(op);
    waitFrame = Runtime::Get().time().frameCount;
    return {};
}

// Ownership of the child's frame moves into the promise. The child has not run yet; Step takes the
// handle out, pushes it on the stack and resumes it.
std::suspend_always P::await_transform(Sequence c) {
    wait = WaitKind::Child;
    child = c.Release();
    return {};
}

}  // namespace kora
