#pragma once

#include <memory>
#include <string>

namespace engine {

/// Progress of an asynchronous job such as a scene load. Copies share one state; a default
/// constructed operation is already done. A routine can `co_await` it.
class AsyncOperation {
public:
    struct State {
        bool done = false;
        bool failed = false;
        float progress = 0.0f;
        std::string what;
    };

    AsyncOperation() : state_(std::make_shared<State>()) { state_->done = true; }
    explicit AsyncOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool isDone() const { return state_->done; }
    /// True when the job ended without doing its work (e.g. an unknown scene name).
    bool failed() const { return state_->failed; }
    /// 0..1; 1 once done.
    float progress() const { return state_->done ? 1.0f : state_->progress; }
    /// What the job is about (the scene name for a scene load).
    const std::string& what() const { return state_->what; }

    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

} // namespace engine
