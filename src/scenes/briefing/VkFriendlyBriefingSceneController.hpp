/*
 * Adds lesson and challenge panels to the shared map briefing, with a second connection for the
 * account server held apart from the base's arena connection. Arena messages, button commands and
 * the log-in pass through the overridden hooks, while the tab, lesson and challenge picked are
 * kept as enum state. The base calls refresh() from its own afterMessages(), when more than
 * REFRESH_MS has passed and the arena is ready.
 */
#pragma once

#include "scenes/briefing/VkMapBriefingSceneController.hpp"

#include <array>
#include <memory>

/// The friendly arena's briefing: the map (every airfield is friendly), the flight-school lessons
/// (each opened by the one before), the challenges with the player's race times from the account
/// server, and "next" to fly.
class VkFriendlyBriefingSceneController : public VkMapBriefingSceneController {
public:
    enum class MODE { MAP = 0, FLIGHT_SCHOOL = 1, CHALLANGES = 2 };
    // NONE takes 0, so a lesson's number is one above its index in the arrays of four: LESSON_3
    // (3) goes with flightSchoolLessonTexts[2].
    enum class LESSON { NONE = 0, LESSON_1 = 1, LESSON_2 = 2, LESSON_3 = 3, LESSON_4 = 4 };
    enum class CHALLANGE { NONE = 0, CHALLANGE_1 = 1, CHALLANGE_2 = 2, CHALLANGE_3 = 3, CHALLANGE_4 = 4 };

    // Inline statics give one shared copy across the files that include this header. They are
    // built at program start, so other static initialisers must not rely on them.
    static inline const std::string MAP_BRIEFING_TEXT =
        "Briefing:\nIn the Friendly Arena you fly with fellow online players. Guns work but do no damage. "
        "There "
        "will be lot's of fun stuff to do.\n\n- Flight school.\n- Challanges.\n- Air racing at "
        "AF04.\n\nComment on "
        "the forum what you would like to see.";
    static inline const std::string flightSchoolHeaderText =
        "Flight school:\nFirst time a lesson is compleded give 2 gold bonus.\n\nSelect a lesson to fly.\n\n";
    static inline const std::array<std::string, 4> flightSchoolLessonTexts = {
        "Lesson 1\nBasic maneuvering. aircraft control and sensitivity setup.",
        "Lesson 2\nNavigation, landing and take off.", "Lesson 3\nHow to use the Velkor view system.", ""};
    static inline const std::string challangesHeaderText =
        "Challanges:\nChallanges are specific missions you can try.\n\nThese are no easy tasks and first "
        "time a "
        "challange is completed You are rewarded 3 gold and rediong a challange rewards 150 funds.\n\n";
    static inline const std::array<std::string, 4> challangeTexts = {
        "Challange 1\nArea familiarisation and navigation flight.\nYou will take off from AF01. Land at AF02 "
        "- AF10 "
        "in numerical order. The challange is completed when landed at AF01.\nGood luck!",
        "", "", ""};

    std::shared_ptr<net::VkTcpClient> vkTcpClientAccountServer;
    // Separate from the base's autenticationStatus, which is the one the status line reads for "
    // AUTENTICATED".
    int autenticationStatusAccountServer = 0;
    VkReactiveButton* flightSchoolButton = nullptr;
    VkReactiveButton* challangesButton = nullptr;
    // The braces null the four pointers, so an unassigned button can be told by a null test.
    std::array<VkReactiveButton*, 4> lessonButtons{};
    std::array<VkReactiveButton*, 4> challangeButtons{};
    engine::GameObject* flightSchoolPanel = nullptr;
    engine::GameObject* challangesPanel = nullptr;
    MODE mode = MODE::MAP;
    LESSON selected_lesson = LESSON::NONE;
    CHALLANGE selected_challange = CHALLANGE::NONE;

    void start() override;
    void onDestroy() override;

protected:
    int arenaPort() const override;
    std::string flightSceneName() const override { return "FriendlyArenaScene"; }
    // feedMap() hands this to the map feed, so a new player's team is not taken from AC_UPD here.
    bool takesTeams() const override { return false; }
    void beforeMessages() override;
    void afterMessages() override;
    void refresh() override;
    void onArenaLogin() override;
    void onArenaMessage(const net::Incoming& in) override;
    bool onCommand(const std::string& msg) override;

private:
    void pollAccount();
    void onRaceScores(const net::Incoming& in);
};
