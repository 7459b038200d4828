#pragma once
// Handlers by command, for both sides of the wire. The server registers one per request a service
// answers; a client scene registers one per message it takes. A text that is not a message of a known
// command travelling to this side, or one nobody registered for, reaches no handler: dispatch() says
// why, and the caller writes its debug line.

#include "net/Message.hpp"
#include "net/Protocol.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace net {

/// `Args` are what a handler gets: a client's handlers take the message (Dispatcher<const Incoming>),
/// a service's handlers its own request record that carries the message.
template <class... Args> class Dispatcher {
public:
    using Handler = std::function<void(Args&...)>;

    /// Replaces any handler of the command.
    void on(Command c, Handler h) { handlers_[c] = std::move(h); }
    void off(Command c) { handlers_.erase(c); }
    bool handles(Command c) const { return handlers_.count(c) != 0; }

    /// Runs the command's handler; Drop::NoHandler when there is none.
    Drop dispatch(Command c, Args&... args) const {
        auto it = handlers_.find(c);
        if (it == handlers_.end()) return Drop::NoHandler;
        it->second(args...);
        return Drop::None;
    }

private:
    std::unordered_map<Command, Handler> handlers_;
};

/// The common case of a client: parse a received text and run its handler with the message.
inline Drop dispatchText(const Dispatcher<const Incoming>& d, std::string_view text, Side side) {
    Drop why = Drop::None;
    const std::optional<Incoming> in = Incoming::parse(text, side, &why);
    if (!in) return why;
    return d.dispatch(in->command(), *in);
}

} // namespace net
