// The settling of the last flight: the mission report, the rewards sent as absolute values, and the
// settings read back from the server, which say what was actually paid.
#include "scenes/hangar/VkHangarSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Time.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>

namespace {

using PS = VkPlayerSettings;

/// The paid totals split over the report's lines in the formula's order, each at most what it asked.
VkFlightReward splitPaid(const VkFlightReward& asked, int fuel, int funds) {
    // Landing is paid before kills, and air kills before ground kills: asked 10 for landing and 5
    // for kills, a payment of 12 gives 10 and 2. A negative total gives 0 on both lines. The asked
    // amounts must not be negative, as std::clamp needs a lower bound not above the upper.
    VkFlightReward p;
    p.landingFuel = std::clamp(fuel, 0, asked.landingFuel);
    p.killFuel = std::clamp(fuel - p.landingFuel, 0, asked.killFuel);
    p.airKillFunds = std::clamp(funds, 0, asked.airKillFunds);
    p.groundKillFunds = std::clamp(funds - p.airKillFunds, 0, asked.groundKillFunds);
    return p;
}

} // namespace

// Raises needsReread_ before the checks, so a request made while a read is out or the connection
// is down is remembered; it is lowered only when the request goes out.
void VkHangarSceneController::rereadSettings() {
    needsReread_ = true;
    if (settingsReadPending_ || !connectedAndAuthenticated()) return;
    needsReread_ = false;
    settingsReadPending_ = true;
    settingsAskedAt_ = engine::Time::timeAsDouble();
    settingsAskedOnAttempt_ = vkTcpClientAccountServer->connectAttempts();
    send(net::message(net::Command::PLAYER_SETTINGS_REQ, {PS::PlayerId, PS::PlayerToken}));
}

// Takes the server's figures into the player settings, then settles a waiting report. An answer
// later than the timeout still updates the figures.
void VkHangarSceneController::onSettings(const net::Incoming& in) {
    if (in.at(0).value_or("") != net::STATUS_OK) {
        settingsReadPending_ = false;
        const std::string error(in.at(in.fieldCount() - 1).value_or(""));
        if (error == "SESSION_INVALID")
            showLoginExpired("the server refused the settings: " + error);
        else
            engine::debugLog("HangarScene: the settings were refused: " + error);
        if (settling_) settleReport(false);
        return;
    }
    settingsReadPending_ = false;
    // Kept from before the update, so the model on the stand is rebuilt only when the server names
    // another aircraft.
    const std::string shownType = PS::CurrentAircraft;
    PS::update(in.payload());
    if (PS::CurrentAircraft != shownType) ShowAircraft();
    // Has to follow PS::update: settleReport works out the payment from the new PS::Fuel and
    // PS::Funds.
    if (settling_) settleReport(true);
}

// A refusal matters because reportMission has already raised the local figures; reading the
// settings replaces them with what the server holds.
void VkHangarSceneController::onUpdateAnswer(const net::Incoming& in) {
    if (in.at(0).value_or("") == net::STATUS_OK) return;
    const std::string reason(in.at(in.fieldCount() - 1).value_or(""));
    engine::debugLog("HangarScene: the server refused an update (" + reason + "); reading its figures");
    rereadSettings();
}

// Clearing the pending flag is what lets rereadSettings ask again; a waiting report is closed as
// unconfirmed rather than left open.
void VkHangarSceneController::checkSettingsTimeout() {
    if (!settingsReadPending_) return;
    if (engine::Time::timeAsDouble() - settingsAskedAt_ < SETTINGS_TIMEOUT_SECONDS) return;
    engine::debugLog("HangarScene: the server did not send the settings in time");
    settingsReadPending_ = false;
    needsReread_ = true;
    if (settling_) settleReport(false);
}

void VkHangarSceneController::missionReportStep() {
    const std::shared_ptr<VkMissionLogg>& log = VkSessionState::vkMissionLogg;
    if (!log || log->reported || settling_ || !connectedAndAuthenticated()) return;
    show(dialogBack, true);
    // The count is compared before it grows: from 0, the first 36 calls return here and the 37th
    // reports, with the dialog's background already shown meanwhile.
    if (missionreportCount++ < 36) return;
    missionreportCount = 0;
    reportMission();
}

void VkHangarSceneController::show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void VkHangarSceneController::reportMission() {
    std::shared_ptr<VkMissionLogg> log = VkSessionState::vkMissionLogg;
    // Marked before anything is sent, so missionReportStep does not report the same flight again
    // on a later frame.
    log->reported = true;
    send(
        net::message(net::Command::PLAYER_MISSIONLOG_ADD_REQ,
                     {PS::PlayerId, PS::PlayerToken, log->scene, log->aircraft, std::to_string(log->duration),
                      log->airStateString(), log->dmgStateString(), std::to_string(log->score),
                      std::to_string(log->airKills.size()), std::to_string(log->groundKills.size())}));
    const VkFlightReward reward =
        VkHangarRewards::compute(*log, engine::Prefs::getString("PractiseLevel", "easy"));
    // Taken before the rewards are added below, as settleReport subtracts these figures from the
    // server's. With 40 fuel before and 6 asked, PS::Fuel becomes 46; if the server then answers
    // 44, it paid 4.
    Settling s;
    s.log = log;
    s.asked = reward;
    s.fuelBefore = PS::Fuel;
    s.fundsBefore = PS::Funds;
    s.showDialog = !isAutoFurballName(PS::PlayerName) && !isAutoTeamFurballName(PS::PlayerName);
    settling_ = s;
    engine::debugLog("HangarScene: reported the " + log->scene + " flight: " + std::to_string(log->duration) +
                     " min, asking +" + std::to_string(reward.fuel()) + " fuel +" +
                     std::to_string(reward.funds()) + " funds");

    PS::Fuel += reward.fuel();
    PS::storeFuelSetting(*vkTcpClientAccountServer);
    PS::Funds += reward.funds();
    PS::storeFundsSetting(*vkTcpClientAccountServer);
    PS::engineMinutes[log->aircraft] += log->duration;
    lastReport_ = VkHangarRewards::reportText(*log, reward);
    // The server's figures decide what the report says was paid.
    rereadSettings();
}

// Needs a value in settling_, which its callers check. The value is moved out and reset at once,
// so the next flight's report can begin.
void VkHangarSceneController::settleReport(bool confirmed) {
    Settling s = std::move(*settling_);
    settling_.reset();
    const VkMissionLogg& log = *s.log;
    std::string note;
    VkFlightReward paid;
    if (confirmed) {
        const int fuel = PS::Fuel - s.fuelBefore;
        const int funds = PS::Funds - s.fundsBefore;
        paid = splitPaid(s.asked, fuel, funds);
        // Compared before any clamping, so the note also tells of a payment above what was asked
        // or below zero, which splitPaid would hide.
        if (fuel != s.asked.fuel() || funds != s.asked.funds())
            note = "The server paid " + std::to_string(fuel) + " fuel and " + std::to_string(funds) +
                   " funds of the " + std::to_string(s.asked.fuel()) + " fuel and " +
                   std::to_string(s.asked.funds()) + " funds asked.\n";
    } else {
        // Nothing is shown as paid that the server has not confirmed: the figures go back to what
        // they were until the server's own are read.
        needsReread_ = true;
        PS::Fuel = s.fuelBefore;
        PS::Funds = s.fundsBefore;
        note = "The server has not confirmed the payment yet: your figures will be read again.\n";
        engine::debugLog("HangarScene: the report of the " + log.scene +
                         " flight is not confirmed; the server may not have it");
    }
    // Empty means not confirmed, which is different from a confirmed payment of nothing.
    lastPaid_ = confirmed ? std::optional<VkFlightReward>(paid) : std::nullopt;
    lastReport_ = VkHangarRewards::reportText(log, paid) + note;
    engine::debugLog("HangarScene: mission log " + (confirmed ? std::string("settled") : "unconfirmed") +
                     ": paid +" + std::to_string(paid.fuel()) + " fuel +" + std::to_string(paid.funds()) +
                     " funds; Fuel " + std::to_string(PS::Fuel) + " Funds " + std::to_string(PS::Funds));
    // Pilots with one of the automatic names get no dialog, so the background that
    // missionReportStep put up has to be removed here; the text stays in lastReport_.
    if (!s.showDialog) {
        show(dialogBack, false);
        return;
    }
    engine::debugLog("HangarScene dialog: Mission Log");
    show(dialogBack, true);
    if (vkDialogController)
        vkDialogController->Show(
            "Mission Log", lastReport_, "OK", [this] { OnModalClosed(); }, nullptr);
}
