#pragma once

#include <functional>
#include <vector>

namespace engine {

/// A list of callbacks that a widget calls when something happens (a click, a new value). Listeners
/// run in the order added; one added or removed while the event runs takes effect the next time.
template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const Listener& l : snapshot) l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

} // namespace engine
