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

bool setLogLevel(std::string_view level) {
    auto lv = spdlog::level::from_str(std::string(level));
    if (lv == spdlog::level::off && level != "off") return false;
    log()->set_level(lv);
    return true;
}

} // namespace server
