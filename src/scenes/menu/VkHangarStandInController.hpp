#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"

namespace engine {
class UiText;
}

/// Holds the hangar's place until the hangar itself exists: it greets the logged-in (or offline)
/// player, closes the connections handed over by the scene before (one per frame), sends a demo
/// player straight back to the log-in scene, and offers a practice flight ("practise"), the log-in
/// scene ("logout") and the farewell scene ("exit").
class VkHangarStandInController : public engine::Component, public engine::MessageTarget {
public:
    engine::UiText* pilotText = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void OnMessage(const std::string& msg) override;

private:
    void load(const char* scene);
    bool loading_ = false;
};
