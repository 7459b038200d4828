#pragma once
// The server's log: one spdlog logger on stderr. Never log passwords, tokens, reset codes or e-mail
// addresses; log account ids and names instead.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

namespace server {

/// The shared logger (created on first use, level "info").
spdlog::logger* log();

/// A client's text as it may appear in a log line: control and non-ASCII bytes escaped (\xNN), cut at
/// `max` bytes with the full length noted, so nobody can forge lines or flood the log through it.
std::string loggable(std::string_view text, std::size_t max = 64);

/// Sets the level from its name ("trace", "debug", "info", "warn", "error", "off"); false when unknown.
bool setLogLevel(std::string_view level);

} // namespace server
