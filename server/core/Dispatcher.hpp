#pragma once
// Routes received message texts to handlers by their command from the protocol table. A text that is
// not command "::" payload, or names an unknown command or one without a handler here, is dropped with
// a debug line.

#include "net/Protocol.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

/// A received message split into its command and payload.
struct Incoming {
    net::Command command;
    std::string_view name;
    std::string_view payload;
};

/// Parses a received text; nothing (and a debug line naming `where`) when it is not a known command.
std::optional<Incoming> parseIncoming(std::string_view text, std::string_view where);

/// Handlers by command, for a service-specific request type.
template <class Request> class Dispatcher {
public:
    using Handler = std::function<void(Request&)>;

    void on(net::Command c, Handler h) { handlers_[c] = std::move(h); }
    bool handles(net::Command c) const { return handlers_.count(c) != 0; }

    /// Runs the command's handler; false when there is none.
    bool dispatch(net::Command c, Request& r) const {
        auto it = handlers_.find(c);
        if (it == handlers_.end()) return false;
        it->second(r);
        return true;
    }

private:
    std::unordered_map<net::Command, Handler> handlers_;
};

} // namespace server
