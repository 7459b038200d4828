// The command line and the base's dot commands.
#include "scenes/flight/VkFlightSceneControllerBase.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "flight/VkAircraft.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTimeOfDay.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> splitSpaces(const std::string& s) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const auto at = s.find(' ', from);
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

/// The shortest text that reads back as the same float ("1", "1.5", "0.25").
std::string decimalText(float v) {
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return ec == std::errc() ? std::string(buf.data(), end) : std::string("0");
}

std::string onOff(bool on) {
    return on ? " ON" : " OFF";
}

/// Whole part, as the game shows integers of settings (truncated towards zero, saturated).
int whole(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

void VkFlightSceneControllerBase::OnEndEdit(const std::string& text) {
    menuTime(10);
    OnMessage("main_menu_back");
    for (const char* prefix : {".msga", ".msgt", ".msgs"})
        if (text.rfind(prefix, 0) == 0) lastChatCommand = prefix;
    ProcessCommand(text);
}

std::string VkFlightSceneControllerBase::GetHelp() {
    std::string h;
    for (const char* line :
         {".HELP 'Show help'", ".FPS 'Toggle FPS counter'", ".LOGR x  'Number of log rows'",
          ".ENG 'Engine on/off'", ".CAM 'Camera info'", ".CAMS x 'Camera scale'",
          ".CAMPS x 'Camera padlock scale'", ".CAMF x 'Camera fov'", ".CAMPF x 'Camera padlock fov'",
          ".AUTO OFF 'Autopilot'", ".AUTO LEVEL 'Autopilot'", ".AUTO HEADING 'Autopilot'",
          ".AUTO LOITER 'Autopilot'", ".CT 'Current Time'", ".CT x 'Time 0-24'", ".TXT 'Toggle text'"})
        h += std::string(line) + "\n";
    return h;
}

bool VkFlightSceneControllerBase::autoPilotCommand(const std::string& word) {
    VkAircraft* ac = _playerVkAircraft;
    const int feet = ac ? whole(ac->transform().position().y * VkAircraftModel::UNITS_2_FEET) : 0;
    if (word == "OFF") {
        Log("AUTO OFF");
        if (ac) ac->setInputType(VkAircraft::INPUT_TYPE_PLAYER);
        return true;
    }
    if (word == "LEVEL") {
        if (!ac) return true;
        Log("AUTO LEVEL " + std::to_string(feet));
        ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
        ac->setAutoPilot(VkAircraft::AUTO_LEVEL);
        return true;
    }
    if (word == "HEADING") {
        if (!ac) return true;
        Log("AUTO HEADING " + std::to_string(whole(ac->heading)) + " " + std::to_string(feet));
        ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
        ac->setAutoPilot(VkAircraft::AUTO_HEADING);
        return true;
    }
    if (word == "LOITER") {
        if (!ac) return true;
        Log("AUTO LOITER");
        ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
        ac->setAutoPilot(VkAircraft::AUTO_LOITER);
        return true;
    }
    if (word == "FIGHT") {
        const std::string& name = VkPlayerSettings::PlayerName;
        if (ac && (name == "vuqa" || name == "vuqa_tst")) {
            Log("AUTO FIGHT");
            ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
            ac->setAutoPilot(VkAircraft::AUTO_FIGHT);
        }
        return false;
    }
    return false;
}

bool VkFlightSceneControllerBase::ProcessCommand(const std::string& cmd) {
    engine::debugLog("ProcessCommand " + cmd);
    using PS = VkPlayerSettings;
    const std::vector<std::string> words = splitSpaces(cmd);
    const std::string key = upper(words[0]);

    if (words.size() == 1) {
        if (key == ".QLMX58") {
            const std::string& n = PS::PlayerName;
            if ((n == "qlmx581" || n == "qlmx582" || n == "qlmx583") && vkTcpClientAccount) {
                PS::Fuel = 75;
                PS::storeFuelSetting(*vkTcpClientAccount);
                PS::Funds = 50000;
                PS::storeFundsSetting(*vkTcpClientAccount);
                PS::Gold = 1000;
                PS::storeGoldSetting(*vkTcpClientAccount);
            }
            return true;
        }
        if (key == ".TXT") {
            if (textObject) {
                textObject->setActive(!textObject->activeSelf());
                Log(cmd + onOff(textObject->activeSelf()));
            }
            return true;
        }
        if (key == ".FPS") {
            VkSessionState::showFps = !VkSessionState::showFps;
            Log(cmd + onOff(VkSessionState::showFps));
            return true;
        }
        if (key == ".ENG" || key == ".ENGINE") {
            if (_playerVkAircraft && _playerVkAircraft->vkAircraftModel) {
                bool& on = _playerVkAircraft->vkAircraftModel->engineStarted;
                on = !on;
                Log(cmd + onOff(on));
            }
            return true;
        }
        if (key == ".CAM" || key == ".CAMERA") {
            Log("CAMERA SCALE " + std::to_string(whole(PS::cameraScale)) + " PSCALE " +
                std::to_string(whole(PS::cameraPadlockScale)));
            Log("CAMERA FOV " + std::to_string(whole(PS::cameraFov)) + " PFOV " +
                std::to_string(whole(PS::cameraPadlockFov)));
            return true;
        }
        if (key == ".CT") {
            Log("CURRENT TIME " + std::to_string(VkSessionState::currentTimeMinutes / 60));
            return true;
        }
        if (key == ".SB") {
            Log("SCREEN BRIGHTNESS " + std::to_string(whole(screenBrightness * 10.0)));
            return true;
        }
        return false;
    }

    if (words.size() != 2) return false;
    const std::string& value = words[1];

    if (key == ".CT") {
        if (auto x = vknum::parseInt(value); x && *x >= 0 && *x <= 24) {
            if (setCurrentTimeBlocked) return true;
            if (vkEnvironmentController) vkEnvironmentController->SetCurrentTimeHours(*x);
            Log("CURRENT TIME " + std::to_string(*x));
            return true;
        }
    }
    if (key == ".LOGR") {
        if (auto x = vknum::parseInt(value)) {
            if (*x >= 0 && *x <= 15) {
                VkSessionState::logRows = *x;
                Log(cmd);
            } else {
                Log(cmd + " 0 - 10");
            }
        }
        return true;
    }
    if (key == ".CAMS" || key == ".CAMPS") {
        if (auto x = vknum::parseDecimal(value)) {
            (key == ".CAMS" ? PS::cameraScale : PS::cameraPadlockScale) = *x;
            if (vkTcpClientAccount) PS::storeCameraSettings(*vkTcpClientAccount);
            Log("CAMERA SCALE " + decimalText(PS::cameraScale) + " PSCALE " +
                decimalText(PS::cameraPadlockScale));
        }
        return true;
    }
    if (key == ".CAMF") {
        if (auto x = vknum::parseInt(value)) {
            PS::cameraFov = static_cast<float>(*x);
            if (vkTcpClientAccount) PS::storeCameraSettings(*vkTcpClientAccount);
            Log("CAMERA FOV " + std::to_string(whole(PS::cameraFov)) + " PADLOCK FOV " +
                std::to_string(whole(PS::cameraPadlockFov)));
        }
        return true;
    }
    if (key == ".CAMPF") {
        if (auto x = vknum::parseInt(value)) {
            PS::cameraPadlockFov = static_cast<float>(*x);
            if (vkTcpClientAccount) PS::storeCameraSettings(*vkTcpClientAccount);
            Log("CAMERA FOV " + std::to_string(whole(PS::cameraFov)) + " PFOV " +
                std::to_string(whole(PS::cameraPadlockFov)));
        }
        return true;
    }
    return autoPilotCommand(upper(value));
}
