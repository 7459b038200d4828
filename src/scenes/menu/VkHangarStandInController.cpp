/*
 * Shows the player's name and balances, tidies up after a demo flight and routes button messages
 * to other scenes. Scene changes, including the automatic one in start(), go through load(), which
 * lets only the first request pass. Meanwhile update() works through the queue of connections left
 * by earlier scenes.
 */
#include "scenes/menu/VkHangarStandInController.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiText.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

void VkHangarStandInController::awake() {
    scene().setController(this);
}

void VkHangarStandInController::start() {
    engine::debugLog("Start HangarScene " + VkPlayerSettings::PlayerName);
    if (pilotText)
        pilotText->setText("Pilot " + VkPlayerSettings::PlayerName + "\nFunds " +
                           std::to_string(VkPlayerSettings::Funds) + "   Gold " +
                           std::to_string(VkPlayerSettings::Gold) + "   Fuel " +
                           std::to_string(VkPlayerSettings::Fuel));
    // Puts back the level saved before the demo, or "easy" if none was saved, and removes the
    // saved copy.
    if (engine::Prefs::getString("PractiseLevel") == "demo") {
        engine::Prefs::setString("PractiseLevel",
                                 engine::Prefs::getString("PractiseLevelBeforeDemo", "easy"));
        engine::Prefs::deleteKey("PractiseLevelBeforeDemo");
        // The level setting alone does not prove that a demo was just flown, so only the session
        // flag leads back to the log-in scene.
        if (VkSessionState::demoFlight) {
            VkSessionState::demoFlight = false;
            engine::debugLog("HangarScene: the demo is over");
            load("LoginScene");
        }
    }
}

void VkHangarStandInController::update() {
    if (VkSessionState::vkTcpClientsToClose.empty()) return;
    VkSessionState::vkTcpClientsToClose.front()->Close();
    VkSessionState::vkTcpClientsToClose.pop_front();
}

void VkHangarStandInController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    if (msg == "practise")
        load("TargetDronesScene");
    else if (msg == "logout")
        load("LoginScene");
    else if (msg == "exit")
        load("DonateScene");
}

void VkHangarStandInController::load(const char* name) {
    // loading_ is not reset here, so a second button press during the asynchronous load cannot
    // start another scene.
    if (loading_) return;
    loading_ = true;
    engine::SceneManager::loadSceneAsync(name);
}
