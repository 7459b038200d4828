#pragma once
// The server's log: one spdlog logger on stderr. Never log passwords, tokens, reset codes or e-mail
// addresses; log account ids and names instead.

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace server {

/// The shared logger (created on first use, level "info").
spdlog::logger* log();

/// Sets the level from its name ("trace", "debug", "info", "warn", "error", "off"); false when unknown.
bool setLogLevel(std::string_view level);

} // namespace server
