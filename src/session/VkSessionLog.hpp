#pragma once
// Where the session stores write their debug lines.

#include <functional>
#include <string_view>

namespace vksession {

/// Writes one line to the game's debug log.
void debugLog(std::string_view line);

/// Replaces the destination of debugLog (the default prints to stdout); nullptr restores it.
using LogSink = std::function<void(std::string_view)>;
void setDebugLogSink(LogSink sink);

} // namespace vksession
