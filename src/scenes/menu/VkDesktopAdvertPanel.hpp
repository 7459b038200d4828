#pragma once

#include "engine/core/Component.hpp"
#include "scenes/menu/VkAdvertService.hpp"

#include <deque>
#include <functional>
#include <string>

namespace engine {
class UiText;
}

/// The desktop's advertising service: no third party's advert, but a panel of the game's own that
/// says what it is and counts down. A load is ready on the next frame; a show opens the panel,
/// reports its start, and reports it completed when the countdown has run out (game time, so a
/// headless run counts as well). `panel` (the author's picture of it) is hidden while idle; this
/// component's own object stays active.
class VkDesktopAdvertPanel : public engine::Component, public VkAdvertService {
public:
    /// Seconds the panel stays on screen.
    float showSeconds = 5.0f;
    engine::UiText* countdownText = nullptr;
    engine::GameObject* panel = nullptr;

    /// Whether the process has initialised the service (it outlives the scene).
    static inline bool initializedInProcess = false;

    void awake() override;
    void update() override;
    void onDestroy() override;

    bool isSupported() const override { return true; }
    bool isInitialized() const override { return initializedInProcess; }
    void Initialize(const std::string& gameId, bool testMode, VkAdvertListener* listener) override;
    void Load(const std::string& placementId, VkAdvertListener* listener) override;
    void Show(const std::string& placementId, VkAdvertListener* listener) override;
    void forget(VkAdvertListener* listener) override;

    bool showing() const { return showing_; }
    /// The countdown line for the seconds left.
    static std::string countdownLine(float secondsLeft);

private:
    struct Pending {
        VkAdvertListener* listener;
        std::function<void(VkAdvertListener&)> call;
    };
    std::deque<Pending> due_;
    bool showing_ = false;
    float left_ = 0.0f;
    std::string placement_;
    VkAdvertListener* viewer_ = nullptr;
    bool loaded_ = false;
};
