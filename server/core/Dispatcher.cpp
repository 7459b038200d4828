/*
 * Splits a message text at its only "::" and looks the left part up as a command.
 */
#include "server/core/Dispatcher.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

std::optional<Incoming> parseIncoming(std::string_view text, std::string_view where) {
    auto sep = text.find("::");
    // A second separator rejects the whole text, so "A::b::c" is dropped. The search resumes after
    // the first one, so "A:::b" passes with the payload ":b".
    if (sep == std::string_view::npos || text.find("::", sep + 2) != std::string_view::npos) {
        log()->debug("{}: dropped a malformed message of {} bytes", where, text.size());
        return std::nullopt;
    }
    std::string_view name = text.substr(0, sep);
    auto cmd = net::commandFromName(name);
    if (!cmd) {
        log()->debug("{}: dropped an unknown command of {} bytes", where, name.size());
        return std::nullopt;
    }
    // The payload is a view into the given text, so the result must not outlive that buffer.
    return Incoming{*cmd, net::name(*cmd), text.substr(sep + 2)};
}

} // namespace server
