#pragma once
// The build's version text, shown by the log-in scene and copied into VkSessionState.version there.

#include "net/Protocol.hpp"

#include <string>

class VkVersionInfo {
public:
    /// Set by the scene author; the build's version by default.
    std::string _text{net::GAME_VERSION};

    const std::string& getVersion() const { return _text; }
};
