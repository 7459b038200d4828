#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Debug lines are the chatty ones (an AI pilot's decisions); stdout leaves them out unless its level
/// is Debug. Trace lines are written every frame (a map following the aircraft) and print only at
/// Trace, below Debug.
enum class LogLevel { Info, Warning, Error, Debug, Trace };

/// The game's debug log. Lines go to stdout when enabled (headless runs) and to every listener.
/// Safe to call from any thread.
void debugLog(std::string_view line);
void debugWarning(std::string_view line);
void debugError(std::string_view line);
void debugLog(LogLevel level, std::string_view line);
void traceLog(std::string_view line);

/// Whether lines are printed to stdout (on by default). Warnings print as "warning: ...",
/// errors as "error: ...".
void setLogToStdout(bool on);
/// The least severe level printed to stdout (Info by default: Debug lines stay off).
void setStdoutLevel(LogLevel level);
/// "trace", "debug", "info", "warning" or "error"; nothing for any other text.
std::optional<LogLevel> logLevelFromName(std::string_view name);

using LogListener = std::function<void(LogLevel, std::string_view)>;
/// Registers a listener; returns an id for removeLogListener. Listeners run under the log's lock
/// and must not log themselves.
int addLogListener(LogListener listener);
void removeLogListener(int id);

/// Collects the log lines written while it exists (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    std::vector<std::string> warnings() const;
    /// True if some line contains `text`.
    bool contains(std::string_view text) const;
    /// Number of lines containing `text`.
    int count(std::string_view text) const;
    void clear();

private:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    int id_;
};

} // namespace engine
