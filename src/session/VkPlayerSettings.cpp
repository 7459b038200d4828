/*
 * Keeps the player's settings as state shared by the whole program and translates them to and from
 * the server's lines of section, key and value. update parses a received text through applyLine,
 * which picks the field by section and key; the store methods go the other way and build their
 * messages through updateMessage. They come in two forms, one taking a sink and one taking a
 * client that is wrapped in a sink. Log-in must have set PlayerId and PlayerToken before anything
 * is stored, since updateMessage puts them into the request.
 */
#include "session/VkPlayerSettings.hpp"

#include "engine/core/Log.hpp"
#include "net/Message.hpp"
#include "net/Protocol.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkNumberText.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Sink = VkPlayerSettings::MessageSink;

// Removes every occurrence of `what` from `text`.
std::string removeAll(std::string_view text, std::string_view what) {
    // The text between hits is copied in one pass and the result is not searched again. `what`
    // must not be empty, or start would never advance.
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(what, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        start = at + what.size();
    }
    out.append(text.substr(start));
    return out;
}

// The first `count` values of a "|" list as decimals; nothing when there are fewer or one does not parse.
std::optional<std::vector<float>> decimals(std::string_view list, std::size_t count) {
    // Surplus values are ignored: with count 2, "1|0,5|7" gives 1 and 0.5.
    const auto parts = net::splitView(list, net::SEP_VALUE);
    if (parts.size() < count) return std::nullopt;
    std::vector<float> out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = vknum::parseDecimal(parts[i]);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// An unreadable number sets the field to 0, whereas setDecimal keeps the old value.
std::int32_t intOrZero(std::string_view text) {
    return vknum::parseInt(text).value_or(0);
}

void setDecimal(float& field, std::string_view text) {
    if (const auto v = vknum::parseDecimal(text)) field = *v;
}

// Keys must match exactly, including case, and an unknown key is ignored. Text fields take the
// value as it is, even when empty.
void applyPlayerLine(std::string_view key, std::string_view value) {
    using P = VkPlayerSettings;
    if (key == "Funds")
        P::Funds = intOrZero(value);
    else if (key == "Gold")
        P::Gold = intOrZero(value);
    else if (key == "Fuel")
        P::Fuel = intOrZero(value);
    else if (key == "Rank")
        P::Rank = intOrZero(value);
    else if (key == "SquadTag")
        P::CurrentSquadronTag = value;
    else if (key == "SquadName")
        P::CurrentSquadronName = value;
    else if (key == "SquadRole")
        P::CurrentSquadronRole = value;
    else if (key == "EmailNotification")
        P::EmailNotification = value;
    else if (key == "FlightSchool")
        P::flightSchool = value;
    else if (key == "Challanges")
        P::challanges = value;
}

void applyLine(std::string_view section, std::string_view key, std::string_view value,
               std::vector<std::string>& listedThisText) {
    using P = VkPlayerSettings;
    if (section == "Current") {
        if (key == "Aircraft") P::CurrentAircraft = value;
    } else if (section == "Player") {
        engine::debugLog(std::string(section) + " " + std::string(key) + " " + std::string(value));
        applyPlayerLine(key, value);
    } else if (section == "Aircraft") {
        const std::string tag(key);
        // The first line for a tag wins; a repeat is dropped whole, so AircraftList holds each tag
        // once and the first upgrades stay.
        if (std::find(listedThisText.begin(), listedThisText.end(), tag) != listedThisText.end()) return;
        listedThisText.push_back(tag);
        P::AircraftList.push_back(tag);
        // An empty value is replaced, so the stored upgrade text is never empty.
        P::AircraftUpgrades[tag] = value.empty() ? std::string("1|1|1") : std::string(value);
    } else if (section == "EngineMinutes") {
        P::engineMinutes[std::string(key)] = intOrZero(value);
    } else if (section == "StickSetting") {
        // throttle, rudder, elevator, aileron and optionally the exponent.
        const std::size_t given = net::splitView(value, net::SEP_VALUE).size();
        // Asks for five values when five or more came, otherwise for four. "1|1|1|1" therefore
        // gets the exponent 0.5, while three values or one unreadable value drop the line and
        // leave the earlier setting.
        const auto v = decimals(value, given >= 5 ? 5 : 4);
        if (!v) return;
        P::StickSetting s;
        s.throttle = (*v)[0];
        s.rudder = (*v)[1];
        s.elevator = (*v)[2];
        s.aileron = (*v)[3];
        s.exponetial = v->size() >= 5 ? (*v)[4] : 0.5f;
        P::stickSettings[std::string(key)] = s;
    } else if (section == "TiltSetting") {
        const auto v = decimals(value, 2);
        if (!v) return;
        P::TiltSetting t;
        t.elevator = (*v)[0];
        t.aileron = (*v)[1];
        P::tiltSettings[std::string(key)] = t;
    } else if (section == "Camera") {
        if (key == "Scale")
            setDecimal(P::cameraScale, value);
        else if (key == "PadlockScale")
            setDecimal(P::cameraPadlockScale, value);
        else if (key == "Fov")
            setDecimal(P::cameraFov, value);
        else if (key == "PadlockFov")
            setDecimal(P::cameraPadlockFov, value);
    } else if (section == "AutoPilot") {
        if (key == "Mix") setDecimal(P::autoPilotMix, value);
    } else if (section == "Control") {
        // Anything but "PAD" selects tilt, even an empty value.
        if (key == "Mode")
            P::currentControlMode = value == "PAD" ? P::CONTROL_MODE_PAD : P::CONTROL_MODE_TILT;
    } else if (section == "Gui") {
        if (key == "Mode") P::currentGuiMode = value == "STD" ? P::GUI_MODE_STD : P::GUI_MODE_ADV;
    }
}

// Writes two decimals per value, so 1 and 0.456 become "1.00|0.46"; finer digits are lost when the
// setting is read back.
std::string joinF2(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        if (!out.empty()) out.append(net::SEP_VALUE);
        out.append(vknum::F2(v));
    }
    return out;
}

// The sink refers to client and must not outlive it; the store overloads below use it up within
// one call.
Sink sinkOf(net::VkTcpClient& client) {
    return [&client](const std::string& m) { client.SendMessageTcp(m); };
}

} // namespace

// A type not seen before is inserted with default values, so even a look-up adds an entry that
// storeStickSettings will send. Changes through the returned reference go straight into the stored
// setting.
VkPlayerSettings::StickSetting& VkPlayerSettings::getStickSetting(const std::string& type) {
    return stickSettings.try_emplace(type).first->second;
}

void VkPlayerSettings::setStickSetting(const std::string& type, const StickSetting& setting) {
    stickSettings[type] = setting;
}

// A missing type is inserted with 1.0 for both values, and storeTiltSettings will then send it
// too.
VkPlayerSettings::TiltSetting& VkPlayerSettings::getTiltSetting(const std::string& type) {
    return tiltSettings.try_emplace(type, TiltSetting{1.0f, 1.0f}).first->second;
}

void VkPlayerSettings::setTiltSetting(const std::string& type, const TiltSetting& setting) {
    tiltSettings[type] = setting;
}

void VkPlayerSettings::update(std::string_view data) {
    // Only the aircraft list and upgrades are rebuilt, so aircraft absent from the text disappear.
    // Other settings keep their values unless a line names them.
    AircraftList.clear();
    AircraftUpgrades.clear();
    const std::string text = removeAll(data, "OK;;");
    std::vector<std::string> listed;
    for (std::string_view line : net::splitView(text, net::SEP_LINE)) {
        if (line.empty()) continue;
        const auto parts = net::splitView(line, net::SEP_FIELD);
        // A line without exactly three fields is skipped, and the rest of the text is still
        // applied.
        if (parts.size() != 3) continue;
        applyLine(parts[0], parts[1], parts[2], listed);
    }
}

// Reads PlayerId and PlayerToken at the moment of the call, so a message built after
// resetToStartValues carries the placeholder texts.
std::string VkPlayerSettings::updateMessage(std::string_view section, std::string_view key,
                                            std::string_view value) {
    return net::message(net::Command::PLAYER_SETTINGS_UPDATE_REQ,
                        {PlayerId, PlayerToken, section, key, value});
}

// Sends one message per entry, and none for an empty map. The values must keep the order in which
// applyLine reads them.
void VkPlayerSettings::storeStickSettings(const MessageSink& send) {
    for (const auto& [tag, s] : stickSettings)
        send(updateMessage("StickSetting", tag,
                           joinF2({s.throttle, s.rudder, s.elevator, s.aileron, s.exponetial})));
}

// Elevator goes before aileron as in applyLine; swapping them here would exchange the axes on the
// next read.
void VkPlayerSettings::storeTiltSettings(const MessageSink& send) {
    for (const auto& [tag, t] : tiltSettings)
        send(updateMessage("TiltSetting", tag, joinF2({t.elevator, t.aileron})));
}

void VkPlayerSettings::storePlayerMiscSettings(const MessageSink& send) {
    send(updateMessage("Player", "EmailNotification", EmailNotification));
    send(updateMessage("Player", "FlightSchool", flightSchool));
    send(updateMessage("Player", "Challanges", challanges));
}

void VkPlayerSettings::storeCameraSettings(const MessageSink& send) {
    send(updateMessage("Camera", "Scale", vknum::F2(cameraScale)));
    send(updateMessage("Camera", "PadlockScale", vknum::F2(cameraPadlockScale)));
    send(updateMessage("Camera", "Fov", vknum::F2(cameraFov)));
    send(updateMessage("Camera", "PadlockFov", vknum::F2(cameraPadlockFov)));
}

void VkPlayerSettings::storeAutoPilotSettings(const MessageSink& send) {
    send(updateMessage("AutoPilot", "Mix", vknum::F2(autoPilotMix)));
}

// The word for pad mode must stay the one applyLine compares with, or the setting would be read
// back as tilt.
void VkPlayerSettings::storeControlModeSetting(const MessageSink& send) {
    send(updateMessage("Control", "Mode", currentControlMode == CONTROL_MODE_PAD ? "PAD" : "TILT"));
}

void VkPlayerSettings::storeGuiModeSetting(const MessageSink& send) {
    send(updateMessage("Gui", "Mode", currentGuiMode == GUI_MODE_STD ? "STD" : "ADV"));
}

// Sends the whole amount held now, not a difference.
void VkPlayerSettings::storeFundsSetting(const MessageSink& send) {
    send(updateMessage("Player", "Funds", std::to_string(Funds)));
}

void VkPlayerSettings::storeGoldSetting(const MessageSink& send) {
    send(updateMessage("Player", "Gold", std::to_string(Gold)));
}

void VkPlayerSettings::storeFuelSetting(const MessageSink& send) {
    const std::string value = std::to_string(Fuel);
    // The session token is a credential: the log line shows it masked.
    const std::string logged =
        net::message(net::Command::PLAYER_SETTINGS_UPDATE_REQ, {PlayerId, "***", "Player", "Fuel", value});
    engine::debugLog("storeFuelSetting " + logged);
    send(updateMessage("Player", "Fuel", value));
}

void VkPlayerSettings::storeRankSetting(const MessageSink& send) {
    send(updateMessage("Player", "Rank", std::to_string(Rank)));
}

void VkPlayerSettings::storeCurrentAircraftSetting(const MessageSink& send) {
    send(updateMessage("Current", "Aircraft", CurrentAircraft));
}

// The client overloads only choose the transport; the content comes from the sink versions, so a
// format change belongs there.
void VkPlayerSettings::storeStickSettings(net::VkTcpClient& c) {
    storeStickSettings(sinkOf(c));
}
void VkPlayerSettings::storeTiltSettings(net::VkTcpClient& c) {
    storeTiltSettings(sinkOf(c));
}
void VkPlayerSettings::storePlayerMiscSettings(net::VkTcpClient& c) {
    storePlayerMiscSettings(sinkOf(c));
}
void VkPlayerSettings::storeCameraSettings(net::VkTcpClient& c) {
    storeCameraSettings(sinkOf(c));
}
void VkPlayerSettings::storeAutoPilotSettings(net::VkTcpClient& c) {
    storeAutoPilotSettings(sinkOf(c));
}
void VkPlayerSettings::storeControlModeSetting(net::VkTcpClient& c) {
    storeControlModeSetting(sinkOf(c));
}
void VkPlayerSettings::storeGuiModeSetting(net::VkTcpClient& c) {
    storeGuiModeSetting(sinkOf(c));
}
void VkPlayerSettings::storeFundsSetting(net::VkTcpClient& c) {
    storeFundsSetting(sinkOf(c));
}
void VkPlayerSettings::storeGoldSetting(net::VkTcpClient& c) {
    storeGoldSetting(sinkOf(c));
}
void VkPlayerSettings::storeFuelSetting(net::VkTcpClient& c) {
    storeFuelSetting(sinkOf(c));
}
void VkPlayerSettings::storeRankSetting(net::VkTcpClient& c) {
    storeRankSetting(sinkOf(c));
}
void VkPlayerSettings::storeCurrentAircraftSetting(net::VkTcpClient& c) {
    storeCurrentAircraftSetting(sinkOf(c));
}

// update keeps whatever a text does not mention, so without this reset one player's funds or stick
// settings could remain for the next. It also wipes the id and token, so it must not run while a
// log-in exchange still needs them.
void VkPlayerSettings::resetToStartValues() {
    PlayerName = "UnknownName";
    PlayerId = "UnknownId";
    PlayerToken = "UnknownToken";
    CurrentAircraft = "UnknownAircraft";
    CurrentTeam = TEAM_ALPHA;
    CurrentSquadronTag.clear();
    CurrentSquadronName.clear();
    CurrentSquadronRole.clear();
    EmailNotification = "ON";
    Funds = Gold = Fuel = Rank = 0;
    AircraftList.clear();
    AircraftUpgrades.clear();
    // Empty maps are enough, because getStickSetting and getTiltSetting create default entries on
    // demand.
    stickSettings.clear();
    tiltSettings.clear();
    engineMinutes.clear();
    cameraScale = cameraPadlockScale = 1.0f;
    cameraFov = cameraPadlockFov = 60.0f;
    autoPilotMix = 0.5f;
    currentControlMode = CONTROL_MODE_PAD;
    currentGuiMode = GUI_MODE_STD;
    useUppgrades = true;
    flightSchool.clear();
    challanges.clear();
}
