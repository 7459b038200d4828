#pragma once

#include <string>

namespace engine {

/// Receiver of UI command texts: a scene's controller. Buttons and the headless script hand their
/// command text to `OnMessage` of the current scene's controller.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void OnMessage(const std::string& msg) = 0;
};

} // namespace engine
