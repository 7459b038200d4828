/*
 * Sends each log line to an optional stdout logger and then to the registered listeners, all under
 * one mutex in a shared state object. The short logging functions only pick a level and forward to
 * the main debugLog. The stdout switch and level filter affect printing alone; listeners receive
 * every level. LogCapture is such a listener, storing lines under its own mutex so that they can
 * be queried while other threads log.
 */
#include "engine/core/Log.hpp"

#include <map>
#include <memory>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    bool toStdout = true;
    LogLevel stdoutLevel = LogLevel::Info;
    int nextId = 1;
    // Ordered by id, and ids only grow, so listeners run in the order they were added.
    std::map<int, LogListener> listeners;
    std::shared_ptr<spdlog::logger> out;
};

LogState& logState() {
    static LogState s;
    return s;
}

/// Severity rank: Trace below Debug below Info below Warning below Error.
int rank(LogLevel level) {
    // The enum declares Debug and Trace after Error, so comparing its raw values would rank Trace
    // as the most severe.
    switch (level) {
    case LogLevel::Trace:
        return -1;
    case LogLevel::Debug:
        return 0;
    case LogLevel::Info:
        return 1;
    case LogLevel::Warning:
        return 2;
    case LogLevel::Error:
        return 3;
    }
    return 1;
}

// Builds the logger on first use; the caller must hold the state's mutex. The pattern prints the
// bare message, and each line is flushed as it is written.
spdlog::logger& stdoutLogger(LogState& s) {
    if (!s.out) {
        auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
        s.out = std::make_shared<spdlog::logger>("velkor", sink);
        s.out->set_pattern("%v");
        s.out->flush_on(spdlog::level::trace);
    }
    return *s.out;
}
} // namespace

void debugLog(LogLevel level, std::string_view line) {
    LogState& s = logState();
    std::lock_guard lock(s.mutex);
    if (s.toStdout && rank(level) >= rank(s.stdoutLevel)) {
        auto& out = stdoutLogger(s);
        switch (level) {
        case LogLevel::Trace:
        case LogLevel::Debug:
        case LogLevel::Info:
            // Debug and Trace go out as info because a new spdlog logger drops anything below
            // info; the filtering has already been done by rank. The text is passed as an
            // argument, so braces in it are not read as format fields.
            out.info("{}", line);
            break;
        case LogLevel::Warning:
            out.warn("warning: {}", line);
            break;
        case LogLevel::Error:
            out.error("error: {}", line);
            break;
        }
    }
    for (auto& [id, listener] : s.listeners) listener(level, line);
}

void debugLog(std::string_view line) {
    debugLog(LogLevel::Info, line);
}
void traceLog(std::string_view line) {
    debugLog(LogLevel::Trace, line);
}
void debugWarning(std::string_view line) {
    debugLog(LogLevel::Warning, line);
}
void debugError(std::string_view line) {
    debugLog(LogLevel::Error, line);
}

void setStdoutLevel(LogLevel level) {
    std::lock_guard lock(logState().mutex);
    logState().stdoutLevel = level;
}

// Matches exact lower-case names only: "Debug" gives nothing.
std::optional<LogLevel> logLevelFromName(std::string_view name) {
    if (name == "trace") return LogLevel::Trace;
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warning") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}

void setLogToStdout(bool on) {
    std::lock_guard lock(logState().mutex);
    logState().toStdout = on;
}

int addLogListener(LogListener listener) {
    LogState& s = logState();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

// Waits for the lock debugLog holds while calling listeners, so once this returns the listener is
// no longer running. Calling it from inside a listener would block on that same lock.
void removeLogListener(int id) {
    LogState& s = logState();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

LogCapture::LogCapture() {
    id_ = addLogListener([this](LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex_);
        entries_.push_back({level, std::string(line)});
    });
}

LogCapture::~LogCapture() {
    // The listener captured `this`, so it must be gone before the entries and their mutex are
    // destroyed.
    removeLogListener(id_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.text);
    return out;
}

std::vector<std::string> LogCapture::warnings() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == LogLevel::Warning || e.level == LogLevel::Error) out.push_back(e.text);
    return out;
}

// Takes no lock itself: count locks mutex_, which is not recursive.
bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace engine
