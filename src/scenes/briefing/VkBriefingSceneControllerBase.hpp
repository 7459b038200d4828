#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"
#include "scenes/menu/VkAdvertService.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class GameObject;
class UiText;
} // namespace engine
namespace net {
class Incoming;
class VkTcpClient;
} // namespace net
class VkDialogController;

/// What the four briefings share: the arena connection and its log-in (PL_REQ after every
/// connection, the state shown in `statusText`), the dialog, "back" to the hangar, and the fuel step
/// that charges one unit and loads the arena's flight (or, without fuel, offers an advert that
/// refills it). "next" and the team choices go through `fly()`, which waits for an accepted arena
/// log-in: the charge never goes on a dead link and the flight never starts into a dead arena.
class VkBriefingSceneControllerBase : public engine::Component,
                                      public engine::MessageTarget,
                                      public VkAdvertListener {
public:
    std::shared_ptr<net::VkTcpClient> vkTcpClient;
    engine::UiText* statusText = nullptr;
    int autenticationStatus = 0;
    engine::GameObject* dialogBack = nullptr;
    engine::GameObject* dialogPanel = nullptr;
    VkDialogController* vkDialogController = nullptr;
    /// The advertising service of the scene; without one the advert path says so and stays here.
    VkAdvertService* advertService = nullptr;
    /// Wall-clock milliseconds; tests replace it.
    std::function<std::int64_t()> nowMillis;
    /// Set once the flight scene (or the hangar) is being loaded: nothing more is sent or charged.
    bool leaving() const { return leaving_; }
    /// The arena log-in was accepted on a connection that is up.
    bool arenaReady() const;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnModalClosed();
    void OnObtainMoreFuel();
    void LoadHangarScene();
    /// Loads the arena's flight; `charged` says whether this flight took a fuel unit.
    void LoadFlightScene(bool charged);

    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& placementId, const std::string& error,
                       const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId, ShowCompletion state) override;

protected:
    /// The arena's default port (net::FURBALL_SERVER_PORT ...), moved with the game's base port.
    virtual int arenaPort() const = 0;
    virtual std::string flightSceneName() const = 0;
    /// Fuel after a watched advert.
    virtual int fuelAfterAdvert() const { return 1; }
    /// The status line after the connection's state.
    virtual std::string statusSuffix() const { return ""; }
    /// This frame's work before the messages are read (bots starting, views).
    virtual void beforeMessages() {}
    /// This frame's work after them (keep-alives, refreshes).
    virtual void afterMessages() {}
    virtual void onArenaLogin() {}
    virtual void onArenaMessage(const net::Incoming& in) {}
    /// Commands of the derived briefing; false when not one of them.
    virtual bool onCommand(const std::string& msg) { return false; }

    /// Sends on the arena connection when a socket exists.
    void sendArena(const std::string& msg);
    /// The fuel step: charge one unit and fly, or offer the advert.
    void fuelStep();
    /// The checks every briefing makes before the fuel step; false (with a dialog) when it cannot fly.
    bool readyToFly();
    void showMessage(const std::string& title, const std::string& text);
    std::string connectionState() const;
    std::int64_t now() const { return nowMillis(); }

private:
    void pollArena();
    bool leaving_ = false;
};
