/*
 * Maps the farewell scene's button messages to opening the donation page and quitting. Messages
 * arrive through OnMessage(), and one it does not know is only logged.
 */
#include "scenes/menu/VkDonationSceneController.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Browser.hpp"

void VkDonationSceneController::awake() {
    scene().setController(this);
}

void VkDonationSceneController::start() {
    // The window paces itself by the display; the rate is recorded for the log.
    engine::debugLog("DonateScene target frame rate " + std::to_string(TARGET_FRAME_RATE));
}

void VkDonationSceneController::onDestroy() {
    engine::debugLog("VkDonationSceneController destroyed");
}

void VkDonationSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    if (msg == "donate")
        OnDonate();
    else if (msg == "show_ad")
        OnShowAd();
    else if (msg == "exit")
        OnExit();
}

void VkDonationSceneController::OnDonate() {
    std::string error;
    if (!engine::Browser::openUrl(donationPage, &error))
        engine::debugLog("donation page not opened: " + error);
    // Started whether or not the page opened, so a failed donation attempt still ends the game.
    startRoutine(donateThenQuit());
}

engine::Routine VkDonationSceneController::donateThenQuit() {
    // Suspends only this routine; frames keep running for the three seconds, and an "exit" message
    // in that time quits at once.
    co_await engine::seconds(3.0f);
    engine::Application::quit();
}

void VkDonationSceneController::OnExit() {
    engine::Application::quit();
}
