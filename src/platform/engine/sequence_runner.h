#pragma once
// Runs the sequences of one runtime and resumes each in the frame phase that matches its wait.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace kora {

class Component;
struct TimeState;

class SequenceRunner {
  public:
    ~SequenceRunner();
    SequenceHandle Start(Component* owner, Sequence sequence, const TimeState& time);
    void Stop(SequenceHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(SequenceHandle handle) const;

    enum class Phase { Frame, FixedUpdate, EndOfFrame };
    void Resume(Phase phase, const TimeState& time);
    size_t size() const { return running_.size(); }

  private:
    struct Running {
        uint64_t id;
        Ref<Component> owner;
        const Component* ownerKey;
        std::vector<Sequence::Handle> stack;  // innermost child last
        bool stopped = false;
        int executing = 0;  // >0 while one of its frames runs; those frames can't be destroyed yet
    };
    // Stops `r`; its frames go at once unless they are running, so they never outlive their component.
    static void Halt(Running& r);
    // Runs the innermost coroutine until it waits on something that is not a child, or the whole stack ends.
    void Step(Running& r, const TimeState& time);
    static bool Ready(const Sequence::promise_type& p, Phase phase, const TimeState& time);
    static void DestroyStack(Running& r);
    void Sweep();

    std::vector<std::unique_ptr<Running>> running_;
    uint64_t nextId_ = 1;
    int depth_ = 0;  // >0 while resuming; stopped entries are swept afterwards
};

}  // namespace kora
