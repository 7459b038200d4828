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

// std::toupper is undefined for negative values other than EOF, so a char that may be signed goes
// through unsigned char first.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Empty words are kept: two spaces in ".CAMS  2" give ".CAMS", "" and "2", which counts as two
// arguments. An empty text gives one empty word, so the result has at least one entry and
// ProcessCommand can read words[0].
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
    // NaN and both infinities give 0 here, before the limits below are tried. Those limits are
    // needed because casting a double beyond int's range is undefined.
    if (!std::isfinite(v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

// Takes a finished input line. A chat prefix at its very start is remembered before the command
// runs, so a handler already sees the new lastChatCommand. The result of ProcessCommand is
// dropped, so an unknown command passes silently.
void VkFlightSceneControllerBase::OnEndEdit(const std::string& text) {
    menuTime(10);
    OnMessage("main_menu_back");
    for (const char* prefix : {".msga", ".msgt", ".msgs"})
        if (text.rfind(prefix, 0) == 0) lastChatCommand = prefix;
    ProcessCommand(text);
}

// The order of adding matters twice: GetHelp lists the rows in it, and ProcessCommand tries them
// in it within each of its passes.
void VkFlightSceneControllerBase::addDotCommand(DotCommand command) {
    dotCommands_.push_back(std::move(command));
}

// Changes only the first row with exactly this key, and an unknown key changes nothing. Where two
// rows share a key, as the two ".CT" rows do, the one added first gets the action. An empty action
// makes ProcessCommand pass over the row.
void VkFlightSceneControllerBase::setDotCommandAction(std::string_view key, decltype(DotCommand::run) run) {
    for (DotCommand& row : dotCommands_)
        if (row.key == key) {
            row.run = std::move(run);
            return;
        }
}

// Ends each row's help with a line break, which the .HELP handler needs to find the last line.
// Rows that have help but no action are listed too.
std::string VkFlightSceneControllerBase::GetHelp() const {
    std::string h;
    for (const DotCommand& row : dotCommands_)
        if (!row.help.empty()) h += std::string(row.help) + "\n";
    return h;
}

// Runs the first row that matches and accepts the command. A handler that returns false lets the
// search go on, and the result is false when no row accepts. Only the key is put in upper case;
// arguments and the full line reach the handler as typed.
bool VkFlightSceneControllerBase::ProcessCommand(const std::string& cmd) {
    engine::debugLog("ProcessCommand " + cmd);
    std::vector<std::string> words = splitSpaces(cmd);
    const std::string key = upper(words[0]);
    words.erase(words.begin());
    const int count = static_cast<int>(words.size());
    // Rows with a fixed number of arguments are all tried before those that take any number,
    // whatever the order of adding. So ".HELP LEVEL" goes to the nameless one-word row and sets
    // the autopilot, while ".HELP" alone finds no fixed row and reaches the help.
    for (bool fixedCount : {true, false})
        for (const DotCommand& row : dotCommands_) {
            if (!row.run || (row.arguments != DotCommand::ANY_ARGUMENTS) != fixedCount) continue;
            if (fixedCount && row.arguments != count) continue;
            const bool named = key == row.key || (!row.alias.empty() && key == row.alias);
            // A row with an empty key matches every command with the right number of words. For
            // ".CT 14" the autopilot row is asked first, does not know "14" and returns false, and
            // the search moves on to the ".CT" row with one argument.
            if (!row.key.empty() && !named) continue;
            if (row.run(words, cmd)) return true;
        }
    return false;
}

// Expects the word in upper case. True means the word was taken, even if there is no aircraft to
// switch; false hands the command back to ProcessCommand for the rows that follow.
bool VkFlightSceneControllerBase::autoPilotCommand(const std::string& word) {
    VkAircraft* ac = _playerVkAircraft;
    // Height for the log lines, cut to whole feet; 0 without an aircraft, though only modes that
    // need one print it.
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
        // FIGHT reports false whether or not it switched the autopilot, so later rows still get to
        // see the command.
        return false;
    }
    return false;
}

void VkFlightSceneControllerBase::addBaseDotCommands() {
    using PS = VkPlayerSettings;
    using Args = std::vector<std::string>;
    constexpr int ANY = DotCommand::ANY_ARGUMENTS;
    // These helpers are locals, but the rows run long after this function has returned. The
    // handlers therefore keep copies of them.
    auto cameraScales = [this] {
        if (vkTcpClientAccount) PS::storeCameraSettings(*vkTcpClientAccount);
        Log("CAMERA SCALE " + decimalText(PS::cameraScale) + " PSCALE " +
            decimalText(PS::cameraPadlockScale));
    };
    auto setScale = [cameraScales](float& scale) {
        // Capturing `scale` by reference is valid after setScale returns, because it refers to the
        // static setting itself and not to the parameter. The same holds for `fov` in setFov.
        return [&scale, cameraScales](const Args& a, const std::string&) {
            // Text that is not a number changes and logs nothing, yet the command counts as taken,
            // so no later row is tried.
            if (auto x = vknum::parseDecimal(a[0])) {
                scale = *x;
                cameraScales();
            }
            return true;
        };
    };
    auto fovLine = [](const char* padlockLabel) {
        return "CAMERA FOV " + std::to_string(whole(PS::cameraFov)) + padlockLabel +
               std::to_string(whole(PS::cameraPadlockFov));
    };
    auto setFov = [this, fovLine](float& fov, const char* padlockLabel) {
        return [this, &fov, fovLine, padlockLabel](const Args& a, const std::string&) {
            if (auto x = vknum::parseInt(a[0])) {
                fov = static_cast<float>(*x);
                // The new value applies at once; it is stored only when there is an account
                // client.
                if (vkTcpClientAccount) PS::storeCameraSettings(*vkTcpClientAccount);
                Log(fovLine(padlockLabel));
            }
            return true;
        };
    };

    // The rows in help order; rows without a help line are not listed.
    addDotCommand({".HELP", "", ANY, ".HELP 'Show help'", [this](const Args&, const std::string&) {
                       // Logs the help line by line, cutting at each line break, so a row whose
                       // help holds several lines, like the autopilot's four, comes out as several
                       // log entries.
                       const std::string help = GetHelp();
                       std::size_t from = 0;
                       for (auto at = help.find('\n'); at != std::string::npos;
                            from = at + 1, at = help.find('\n', from))
                           engine::debugLog(help.substr(from, at - from));
                       return true;
                   }});
    addDotCommand({".FPS", "", 0, ".FPS 'Toggle FPS counter'", [this](const Args&, const std::string& line) {
                       VkSessionState::showFps = !VkSessionState::showFps;
                       Log(line + onOff(VkSessionState::showFps));
                       return true;
                   }});
    addDotCommand(
        {".LOGR", "", 1, ".LOGR x  'Number of log rows'", [this](const Args& a, const std::string& line) {
             if (auto x = vknum::parseInt(a[0])) {
                 if (*x >= 0 && *x <= 15) {
                     VkSessionState::logRows = *x;
                     Log(line);
                 } else {
                     Log(line + " 0 - 10");
                 }
             }
             return true;
         }});
    addDotCommand(
        {".ENG", ".ENGINE", 0, ".ENG 'Engine on/off'", [this](const Args&, const std::string& line) {
             if (_playerVkAircraft && _playerVkAircraft->vkAircraftModel) {
                 // A reference, so the switch changes the model's own flag, and the log line then
                 // shows the new state.
                 bool& on = _playerVkAircraft->vkAircraftModel->engineStarted;
                 on = !on;
                 Log(line + onOff(on));
             }
             return true;
         }});
    addDotCommand({".CAM", ".CAMERA", 0, ".CAM 'Camera info'", [this](const Args&, const std::string&) {
                       // Prints whole parts only: a scale of 1.5 shows as 1 here, while .CAMS and
                       // .CAMPS log it as 1.5.
                       Log("CAMERA SCALE " + std::to_string(whole(PS::cameraScale)) + " PSCALE " +
                           std::to_string(whole(PS::cameraPadlockScale)));
                       Log("CAMERA FOV " + std::to_string(whole(PS::cameraFov)) + " PFOV " +
                           std::to_string(whole(PS::cameraPadlockFov)));
                       return true;
                   }});
    addDotCommand({".CAMS", "", 1, ".CAMS x 'Camera scale'", setScale(PS::cameraScale)});
    addDotCommand({".CAMPS", "", 1, ".CAMPS x 'Camera padlock scale'", setScale(PS::cameraPadlockScale)});
    addDotCommand({".CAMF", "", 1, ".CAMF x 'Camera fov'", setFov(PS::cameraFov, " PADLOCK FOV ")});
    addDotCommand({".CAMPF", "", 1, ".CAMPF x 'Camera padlock fov'", setFov(PS::cameraPadlockFov, " PFOV ")});
    // Any command of one word that no row before took is read as an autopilot mode: ".AUTO LEVEL",
    // and ".MSGA OFF" too. FIGHT stays out of the help: it is for the test pilots' names only.
    addDotCommand({"", "", 1,
                   ".AUTO OFF 'Autopilot'\n.AUTO LEVEL 'Autopilot'\n.AUTO HEADING 'Autopilot'\n"
                   ".AUTO LOITER 'Autopilot'",
                   [this](const Args& a, const std::string&) { return autoPilotCommand(upper(a[0])); }});
    addDotCommand({".CT", "", 0, ".CT 'Current Time'", [this](const Args&, const std::string&) {
                       Log("CURRENT TIME " + std::to_string(VkSessionState::currentTimeMinutes / 60));
                       return true;
                   }});
    addDotCommand({".CT", "", 1, ".CT x 'Time 0-24'", [this](const Args& a, const std::string&) {
                       auto x = vknum::parseInt(a[0]);
                       // Unlike the camera rows, a bad or out-of-range hour is refused, so
                       // ProcessCommand goes on to later rows. 0 and 24 are both accepted.
                       if (!x || *x < 0 || *x > 24) return false;
                       // While the time is blocked the command is taken without a change or a log
                       // line.
                       if (setCurrentTimeBlocked) return true;
                       if (vkEnvironmentController) vkEnvironmentController->SetCurrentTimeHours(*x);
                       Log("CURRENT TIME " + std::to_string(*x));
                       return true;
                   }});
    addDotCommand({".TXT", "", 0, ".TXT 'Toggle text'", [this](const Args&, const std::string& line) {
                       if (textObject) {
                           textObject->setActive(!textObject->activeSelf());
                           // Read back after the switch, so the line reports the new state.
                           Log(line + onOff(textObject->activeSelf()));
                       }
                       return true;
                   }});
    addDotCommand({".SB", "", 0, "", [this](const Args&, const std::string&) {
                       // Shown in whole tenths, cut and not rounded: 0.75 gives 7.
                       Log("SCREEN BRIGHTNESS " + std::to_string(whole(screenBrightness * 10.0)));
                       return true;
                   }});
    addDotCommand({".QLMX58", "", 0, "", [this](const Args&, const std::string&) {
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
                   }});
}
