#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"
#include "scenes/menu/VkMenuAccountLink.hpp"

#include <array>

namespace engine {
class UiButton;
class UiText;
} // namespace engine

/// The aircraft selection: up to 15 buttons, one per owned aircraft ("b1" ... "b15"). A press makes
/// that aircraft the current one, tells the account server (when authenticated) and returns to the
/// hangar; "back" returns with the selection as it was.
class VkSelectAircraftSceneController : public engine::Component, public engine::MessageTarget {
public:
    static constexpr int BUTTON_COUNT = 15;

    engine::UiText* selectedAircraft = nullptr;
    std::array<engine::UiButton*, BUTTON_COUNT> buttons{};
    engine::UiText* statusText = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;
    void Close();

    VkMenuAccountLink& account() { return account_; }
    bool returning() const { return loading_; }

private:
    void showSelection();
    void back();

    VkMenuAccountLink account_;
    bool loading_ = false;
};
