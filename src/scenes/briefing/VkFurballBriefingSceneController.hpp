#pragma once

#include "scenes/briefing/VkBriefingSceneControllerBase.hpp"

/// The furball briefing: the monthly and current scores, "next" to fly. A bot account flies at
/// once, without a charge, as soon as its log-in is accepted.
class VkFurballBriefingSceneController : public VkBriefingSceneControllerBase {
public:
    /// A keep-alive goes out when the frame count before the increment exceeds this.
    static constexpr int PING_FRAMES = 500;

    engine::UiText* scoresListText = nullptr;
    engine::UiText* yourScoreText = nullptr;
    engine::UiText* currentScoreText = nullptr;
    int fetcingMontlyScoresStatus = 0;
    bool autoStarted = false;
    int pingCounter = 0;

    void start() override;

protected:
    int arenaPort() const override;
    std::string flightSceneName() const override { return "FurballScene"; }
    void beforeMessages() override;
    void afterMessages() override;
    void onArenaMessage(const net::Incoming& in) override;
    bool onCommand(const std::string& msg) override;

    /// Sends SCORES_REQ and CURR_SCORES_REQ (and TEAM_INFO_REQ) once per visit.
    void requestScores(bool withTeamInfo);
    /// SCORES_RES and CURR_SCORES_RES; false for other commands.
    bool takeScores(const net::Incoming& in);
    /// The keep-alive of this briefing.
    virtual std::string keepAlive() const;
    /// Whether the team sizes are asked for with the scores.
    virtual bool wantsTeamInfo() const { return false; }
};
