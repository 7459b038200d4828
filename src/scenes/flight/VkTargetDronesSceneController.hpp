#pragma once

#include "engine/core/Math.hpp"
#include "flight/model/VkDamageItem.hpp"
#include "scenes/flight/TargetDrone.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}
class VkDialogController;

/// The offline practice flight ("TargetDronesScene"): the player's aircraft against drones flown by
/// the autopilot's fighter logic. The level comes from the device preference "PractiseLevel"
/// ("easy", "normal", "hard", "duel11", "duel12", "demo"); it decides how many drones fly, their
/// teams and types and whether they fight or loiter. Shot-down and landed drones are removed and
/// their kills logged, scored per team and, when the player made them, credited to the mission log.
///
/// The experimental scene (VkExSceneController) reuses this flow and refines the spawn, team and
/// credit rules through the protected hooks.
class VkTargetDronesSceneController : public VkFlightSceneControllerBase {
public:
    using VkFlightSceneControllerBase::OnMessage;

    static inline const std::string DRONE_NAME = "SYSTEM.DRONE";
    static inline const std::string MISSION_SCENE = "TARGET_DRONES";

    /// Frames counted towards the next drone.
    int createDroneCounter = 200;
    /// How many drones the level keeps in the air (set every after-update).
    int numberOfDrones = 24;
    /// Drones alive, in creation order.
    std::vector<TargetDrone> targetDrones;
    /// The practice briefing is still to be shown.
    bool showStartInfoDialog = true;
    engine::GameObject* dialogBack = nullptr;
    engine::GameObject* dialogPanel = nullptr;
    VkDialogController* vkDialogController = nullptr;
    /// After-updates since the last score line.
    int scoreMessageCount = 0;
    /// After-updates since the last presence message.
    int accountServerMessagesCount = 0;
    /// Friendly drones created since the player was last on the ground.
    int friendliesCount = 0;
    int score_ALPHA = 0;
    int score_BRAVO = 0;
    bool hasInitiatedTowerControllers = false;
    int onlineFurballCount = 0;
    int onlineTeamFurballCount = 0;
    /// Cloud layers drawn for this flight (heights in world units, cover in percent-like units); the
    /// environment reads them when it is there.
    int cloudheight1 = 0;
    int cloudCover1 = 0;
    int cloudheight2 = 0;
    int cloudCover2 = 0;

    /// Corners of the in-flight map's picture and of the environment's scene area (x, z).
    static constexpr engine::Vec2 kMapUL{-3765.9f, 3765.9f};
    static constexpr engine::Vec2 kMapLR{3765.9f, -3765.9f};
    static constexpr engine::Vec2 kSceneUL{-2500.0f, 2500.0f};
    static constexpr engine::Vec2 kSceneLR{2500.0f, -2500.0f};

    /// Takes the arena counts and offline chat from the account connection.
    VkTargetDronesSceneController();

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// The preference "PractiseLevel" (default "easy").
    static std::string practiseLevel();
    /// The enemy drone's type facing `playerType`, as the practice scene picks it; empty for a type
    /// outside the table. The experimental scene's table differs only for the trainer.
    static std::string opponentType(const std::string& playerType, bool experimental);
    /// How many drones a level keeps in the air.
    static int dronesForLevel(const std::string& level, bool experimental);

    void OnMessage(engine::GameObject& sender, const std::string& type, const std::string& msg) override;
    /// The n nearest drones (by camera distance) of the other team that are not badly damaged
    /// (totalDamage 74 or less), for the padlock view and the indicator arrow.
    std::vector<VkAircraft*> getCloseEnemyAircrafts(int n) override;

    void OnDialogClose();
    void OnDialogClosePad();
    void OnDialogCloseTilt();

    /// Creates one drone now (the creation rule's step, without the counter).
    VkAircraft* createDrone();

protected:
    bool experimental = false;

    /// ONLINE_MAP_INFO: every fifth count of a populated arena becomes a log row inviting online play.
    void onArenaCount(const net::Incoming& in);
    /// OFFLINE_SCENE_CHAT: the sender's text as a log row.
    void onOfflineChat(const net::Incoming& in);
    /// ".MSGA text": the text (blanks collapsed) to the log and to the other offline players.
    bool sendOfflineChat(const std::string& line);

    /// Where the player starts; the practice scene moves the spawn point first.
    virtual void placeSpawnPoint();
    virtual engine::Vec3 dronePosition();
    virtual std::string droneTeam(const std::string& level);
    virtual int droneDrawMax() const { return 400; }
    virtual int droneDrawMin() const { return 200; }
    /// Logs, scores and credits a removed drone's killer.
    virtual void creditKill(const VkAircraft& drone, const VkDamageItem& killer);

    void scoreLine();
    void removeFinishedDrones();
    void creationStep();
    void showDialog(const std::string& title, const std::string& text);

private:
    void createPlayerAircraft();

    /// A one-button message (briefing, help) is on screen.
    bool messageShowing_ = false;
};
