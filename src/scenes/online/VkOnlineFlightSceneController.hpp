#pragma once

#include "engine/core/Ref.hpp"
#include "engine/core/Template.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "net/Dispatcher.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/online/VkArenaWire.hpp"
#include "scenes/online/VkProxyPilot.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
} // namespace engine
class VkAAAGunController;
class VkARTYGunController;
class VkAdvancedMapFeed;
class VkDialogController;
class VkObsBallonController;

/// The scene controller of the online arenas. Beside the base's account connection it keeps the
/// arena connection (`vkTcpClientGameServer`, opened by the arena's game-play controller) and
/// synchronises the flight over it: the player's state goes out at a rate that rises as other
/// aircraft come closer (AC_UPD), with the trigger (AC_GUN) and the hits the local game registers
/// on other aircraft and ground objects; other players come back as proxies moved by their
/// updates, with their bursts, their damage as their owners report it, the ground war's reports,
/// kills, scores and chat. The arena decides hits on the player, kills and owners; each client
/// only flies its own aircraft.
class VkOnlineFlightSceneController : public VkFlightSceneControllerBase {
public:
    using VkFlightSceneControllerBase::OnMessage;

    /// One other player.
    struct PlayerData {
        int id = -1;
        engine::Ref<engine::GameObject> aircraft;
        engine::Ref<VkAircraft> vkAircraft;
        /// Wall-clock ms of the last AC_UPD, -1 before the first.
        std::int64_t lastUpdateTime = -1;
        int lagWarningsCounter = 9999;
        /// Writes the proxy's controls and corrects it toward each update.
        std::unique_ptr<VkProxyPilot> pilot;
    };

    /// Proxies older than this (ms since their last AC_UPD) are removed.
    static constexpr std::int64_t STALE_PROXY_MS = 5001;
    /// At most this many proxies; further players are not shown (a line says so once).
    static constexpr std::size_t MAX_PROXIES = 64;
    /// Messages handled per frame at most; the rest wait for the next frame.
    static constexpr int MAX_MESSAGES_PER_FRAME = 2000;
    /// A flight shorter than this (ms) gets its fuel unit back.
    static constexpr std::int64_t REFUND_FLIGHT_MS = 10000;
    /// Bots leave after this long (ms).
    static constexpr std::int64_t BOT_FLIGHT_MS = 10 * 60 * 1000;

    VkOnlineFlightSceneController();
    ~VkOnlineFlightSceneController() override;

    void start() override;
    void update() override { UpdateBase(); }
    void lateUpdate() override;
    void onDestroy() override;

    // --- scene data (author) ---
    /// The shell shown for remote ground-gun bursts (a VkBullitControl with a rigid body).
    engine::Template bullitPrefab;
    engine::AudioSource* audioSourceBullit = nullptr;
    engine::AudioSource* playerJoined = nullptr;
    engine::GameObject* dialogBack = nullptr;
    engine::GameObject* dialogPanel = nullptr;
    VkDialogController* vkDialogController = nullptr;

    // --- state ---
    std::map<int, PlayerData> playerDataMap;
    std::map<std::string, VkAAAGunController*> aaaMap;
    std::map<std::string, VkARTYGunController*> artyMap;
    std::map<std::string, VkObsBallonController*> obbMap;
    int connectionStatusGameServer = 0;
    int autenticationStatusGameServer = 0;
    int pingCounterGameServer = 0;
    std::shared_ptr<net::VkTcpClient> vkTcpClientGameServer;
    std::string lastAC_GUN;
    std::int64_t lastUpdateTime = 0;
    int findCoseAircraftCounter = 0;
    /// AC_UPD interval (ms) by the distance to the nearest other aircraft.
    static constexpr float kUpdateDistances[] = {100.0f, 800.0f};
    static constexpr float kUpdateIntervals[] = {200.0f, 2000.0f};
    mutable VkInterpolator updateTimeInterpolator{kUpdateDistances, kUpdateIntervals};
    /// Set by the advanced arena.
    VkAdvancedMapFeed* advancedMapController = nullptr;
    /// Whether the briefing charged a fuel unit for this flight (the refund is only for that).
    bool fuelCharged = true;

    // --- what the game-play controllers and tests use ---
    /// Opens the arena connection on `port` (closing an earlier one) and starts it.
    void openArena(const std::string& host, int port);
    /// Handles one received arena text (what the frame's drain does with each message).
    void handleArenaMessage(const std::string& text);
    /// The AC_UPD interval (ms) for a nearest-aircraft distance: 200 at 100 units and closer, 2000
    /// at 800 and beyond.
    int updateInterval(float closeDistance) const;
    /// The player's state as AC_UPD sends it.
    std::string playerUpdateMessage() const;
    /// The proxy of a player id, or null.
    VkAircraft* proxyOf(int id) const;
    /// Arena messages that could not be used, and lines sent.
    std::int64_t droppedArenaMessages() const { return droppedArena_; }
    /// The arena's handshake was refused (PL_RES other than "OK"): it is not repeated.
    bool arenaRefused() const { return arenaRefused_; }

    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override;
    void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) override;
    void OnDamage(const VkDamageItem& damageItem) override;
    void OnDialogClose();

protected:
    /// Sends on the arena connection (dropped without a socket).
    void sendArena(const std::string& msg);
    bool arenaReady() const;

private:
    void registerArenaHandlers();
    void addOnlineDotCommands();
    void readArenaStatus();
    void drainArena();
    void keepAlive();
    void sendPlayerUpdate(std::int64_t now);
    void removeStaleProxies(std::int64_t now);
    void sendTrigger();
    void removeProxy(int id, const std::string& why);
    void noteDroppedArena(const std::string& what, std::size_t bytes);
    void showInfoDialog(const std::string& title, const std::string& text);
    bool sendChat(net::Command c, const std::string& line);
    void endFlight();

    // Received messages (VkOnlineArenaMessages.cpp).
    void onArenaHandshake(const net::Incoming& in);
    void onPlayerJoin(const net::Incoming& in);
    void onPlayerLeft(const net::Incoming& in);
    void onAirfields(const net::Incoming& in);
    void onUpdate(const net::Incoming& in);
    void onBurst(const net::Incoming& in);
    void onGun(const net::Incoming& in);
    void onDamage(const net::Incoming& in);
    void onLanded(const net::Incoming& in);
    void onGroundReport(const net::Incoming& in);
    void onKill(const net::Incoming& in, bool ground);
    void onScore(const net::Incoming& in);
    void onChat(const net::Incoming& in);
    VkAircraft* createProxy(const vkarena::AircraftState& s, PlayerData& data);

    net::Dispatcher<const net::Incoming> arenaHandlers_;
    std::int64_t droppedArena_ = 0;
    std::int64_t seenArenaAttempts_ = 0;
    bool arenaRefused_ = false;
    bool proxyCapLogged_ = false;
    bool linkLostLogged_ = false;
    bool wasConnected_ = false;
    bool ended_ = false;
};
