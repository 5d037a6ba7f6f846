#pragma once
// Work that completes over frames (asynchronous loads). A sequence can `co_await` it.

#include <functional>
#include <memory>

namespace kora {

class AsyncOperation {
  public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // Called once, on the frame the operation completes (at once when it already has).
    void OnCompleted(std::function<void()> fn) {
        if (done_) {
            fn();
        } else {
            completed_.push_back(std::move(fn));
        }
    }

    // For the code that drives the operation.
    void SetProgress(float p) { progress_ = p; }
    void Complete() {
        if (done_) return;
        done_ = true;
        progress_ = 1.0f;
        auto callbacks = std::move(completed_);
        for (auto& fn : callbacks)
            fn();
    }

  private:
    bool done_ = false;
    float progress_ = 0.0f;
    std::vector<std::function<void()>> completed_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace kora
