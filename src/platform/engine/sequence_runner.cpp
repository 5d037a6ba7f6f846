/*
 * Keeps one stack of coroutine frames per started sequence and resumes the innermost frame once
 * its recorded wait is over. Start runs a sequence up to its first wait, Resume then drives it
 * once per phase, and both do the work through Step. User code run from here may start or stop
 * sequences, so a stop just marks the entry, and entries leave the list in Sweep when no pass is
 * active. The pass depth and the per-entry executing count are what hold this together.
 */
#include "platform/engine/sequence_runner.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/time.h"

namespace kora {

// Coroutine handles do not free their frames, so frames still suspended must be destroyed by hand.
SequenceRunner::~SequenceRunner() {
    for (auto& r : running_)
        DestroyStack(*r);
}

// Runs the sequence at once up to its first wait. The handle is empty if it was empty, ended or
// failed in that time, so a caller never holds an id that is already finished.
SequenceHandle SequenceRunner::Start(Component* owner, Sequence sequence, const TimeState& time) {
    if (!sequence) return {};
    auto r = std::make_unique<Running>();
    r->id = nextId_++;
    r->owner = Ref<Component>(owner);
    r->ownerKey = owner;
    r->stack.push_back(sequence.Release());
    // The entry lives on the heap, so this reference survives growth of running_ while Step starts
    // further sequences.
    Running& ref = *r;
    running_.push_back(std::move(r));
    ++depth_;
    Step(ref, time);
    --depth_;
    // Read before Sweep, which may free the entry.
    const SequenceHandle handle{ref.stopped ? 0 : ref.id};
    if (depth_ == 0) Sweep();
    return handle;
}

// An empty handle matches nothing, because ids start at 1.
void SequenceRunner::Stop(SequenceHandle handle) {
    // Counted as a pass: destroying a frame may stop more, and nothing is swept under this loop.
    ++depth_;
    for (size_t i = 0; i < running_.size(); ++i) {
        if (running_[i]->id == handle.id) Halt(*running_[i]);
    }
    --depth_;
    if (depth_ == 0) Sweep();
}

void SequenceRunner::StopAll(const Component* owner) {
    ++depth_;
    for (size_t i = 0; i < running_.size(); ++i) {
        // Compares the raw pointer and never dereferences it, so the match does not depend on what
        // the owner reference still resolves to.
        if (running_[i]->ownerKey == owner) Halt(*running_[i]);
    }
    --depth_;
    if (depth_ == 0) Sweep();
}

bool SequenceRunner::IsRunning(SequenceHandle handle) const {
    return std::any_of(running_.begin(), running_.end(),
                       [&](const auto& r) { return r->id == handle.id && !r->stopped; });
}

// The frame comparison makes even a zero-second wait last until the next frame. It also comes
// before the predicate, which is therefore not called in the frame the wait began.
bool SequenceRunner::Ready(const Sequence::promise_type& p, Phase phase, const TimeState& time) {
    switch (p.wait) {
        case WaitKind::Seconds:
            return phase == Phase::Frame && time.frameCount > p.waitFrame && time.time >= p.resumeAt;
        case WaitKind::Realtime:
            return phase == Phase::Frame && time.frameCount > p.waitFrame && time.unscaledTime >= p.resumeAt;
        case WaitKind::NextFrame:
            return phase == Phase::Frame && time.frameCount > p.waitFrame;
        case WaitKind::Until:
            return phase == Phase::Frame && time.frameCount > p.waitFrame && p.predicate();
        case WaitKind::Async:
            return phase == Phase::Frame && time.frameCount > p.waitFrame &&
                   (p.operation == nullptr || p.operation->isDone());
        case WaitKind::FixedUpdate:
            return phase == Phase::FixedUpdate && time.fixedStepCount > p.waitFrame;
        case WaitKind::EndOfFrame:
            return phase == Phase::EndOfFrame;
        case WaitKind::None:
        // Step resets the wait to None before it resumes a coroutine, so a nested pass cannot
        // resume one that is already running.
        case WaitKind::Child:
            return false;
    }
    return false;
}

void SequenceRunner::Resume(Phase phase, const TimeState& time) {
    ++depth_;
    // Sequences started during this pass wait for the next one.
    const size_t count = running_.size();
    // Indexed rather than iterated, since a resumed sequence may append to running_ and invalidate
    // iterators.
    for (size_t i = 0; i < count; ++i) {
        Running& r = *running_[i];
        if (r.stopped || r.stack.empty()) continue;
        if (!r.owner) {
            r.stopped = true;
            continue;
        }
        if (!Ready(r.stack.back().promise(), phase, time)) continue;
        Step(r, time);
    }
    --depth_;
    if (depth_ == 0) Sweep();
}

void SequenceRunner::Step(Running& r, const TimeState& /*time*/) {
    while (!r.stopped && !r.stack.empty()) {
        Sequence::Handle top = r.stack.back();
        auto& p = top.promise();
        p.wait = WaitKind::None;
        p.predicate = nullptr;
        p.operation.reset();
        // While this is above zero, Halt leaves the frames alone; a sequence that stops itself
        // would otherwise destroy the frame it is running in.
        ++r.executing;
        top.resume();
        --r.executing;
        if (r.stopped) return;
        // Tested before done(), which is also true after an exception; the other order would let
        // the parent go on as if the child had succeeded.
        if (p.failed) {
            r.stopped = true;
            return;
        }
        if (top.done()) {
            top.destroy();
            r.stack.pop_back();
            continue;  // the parent goes on at once
        }
        if (p.wait == WaitKind::Child) {
            // For A awaiting B the stack becomes [A, B] and B runs in this same call; when B ends
            // it is popped and A continues. An empty child pushes nothing, so the parent resumes
            // at once.
            Sequence::Handle child = std::exchange(p.child, {});
            if (child) r.stack.push_back(child);
            continue;
        }
        return;  // waiting
    }
    if (r.stack.empty()) r.stopped = true;
}

void SequenceRunner::Halt(Running& r) {
    r.stopped = true;
    if (r.executing == 0) DestroyStack(r);
}

void SequenceRunner::DestroyStack(Running& r) {
    // Popped first: a frame's locals may stop sequences while they are destroyed.
    while (!r.stack.empty()) {
        Sequence::Handle frame = r.stack.back();
        r.stack.pop_back();
        frame.destroy();
    }
}

void SequenceRunner::Sweep() {
    // Partition, not remove_if: the stopped entries must stay intact so their frames can be destroyed.
    for (;;) {
        auto it = std::stable_partition(running_.begin(), running_.end(),
                                        [](const auto& r) { return !r->stopped; });
        if (it == running_.end()) return;
        // Taken out before their frames go: a frame's destruction may stop more, swept on the next round.
        std::vector<std::unique_ptr<Running>> dead(std::make_move_iterator(it),
                                                   std::make_move_iterator(running_.end()));
        running_.erase(it, running_.end());
        // Keeps a Stop called from a frame's destructor from starting a nested Sweep; the loop
        // picks up what it stopped.
        ++depth_;
        for (auto& r : dead)
            DestroyStack(*r);
        --depth_;
    }
}

}  // namespace kora
