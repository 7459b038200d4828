/*
 * Owns the process's logger, and offers the escaping for client text and the level switch that go
 * with it.
 */
#include "server/core/ServerLog.hpp"

#include <spdlog/sinks/stdout_sinks.h>

namespace server {

spdlog::logger* log() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>("velkor-server",
                                                  std::make_shared<spdlog::sinks::stderr_sink_mt>());
        l->set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
        l->set_level(spdlog::level::info);
        l->flush_on(spdlog::level::info);
        return l;
    }();
    return logger.get();
}

// The backslash is escaped too, so a client that types \x0a cannot be mistaken for one that sent a
// newline. `max` counts input bytes; as an escaped byte takes four characters, 64 bytes can become
// 256 before the length note.
std::string loggable(std::string_view text, std::size_t max) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), max) + 16);
    for (std::size_t i = 0; i < text.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > max) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool setLogLevel(std::string_view level) {
    auto lv = spdlog::level::from_str(std::string(level));
    // spdlog answers "off" for a name it does not know, so that result counts only when "off" was
    // asked for.
    if (lv == spdlog::level::off && level != "off") return false;
    log()->set_level(lv);
    return true;
}

} // namespace server
