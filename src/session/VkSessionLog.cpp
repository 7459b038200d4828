/*
 * Sends each debug line to one process-wide replaceable sink, or to stdout with a newline added
 * while that sink is empty.
 */
#include "session/VkSessionLog.hpp"

#include <cstdio>
#include <string>

namespace vksession {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
} // namespace

void debugLog(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void setDebugLogSink(LogSink s) {
    sink() = std::move(s);
}

} // namespace vksession
