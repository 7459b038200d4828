/*
 * Polls the content downloader on every update and starts one delayed move to "LoginScene", either
 * when nothing is left to fetch or when the time limit passes. start() resets the flag and the
 * clock that update() reads. Once the flag is set, update() returns at once.
 */
#include "scenes/login/VkSplashSceneController.hpp"

#include "content/VkAssetBundleDownloader.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/ui/UiText.hpp"

VkSplashSceneController::VkSplashSceneController() : startDateTime(engine::Time::wallMillis()) {}

void VkSplashSceneController::awake() {
    scene().setController(this);
}

void VkSplashSceneController::start() {
    if (loggText) loggText->setText("");
    if (vkAssetBundleDownloader) vkAssetBundleDownloader->loggText = loggText;
    loadingNextScene = false;
    engine::Screen::setOrientation(engine::Screen::Orientation::LandscapeLeft);
    engine::AudioListener::setVolume(engine::Prefs::getFloat("MasterVolume", 0.1f));
    if (downloadText) downloadText->setText("");
    // Restarts the clock set in the constructor, so time spent before start() does not count
    // against the limit.
    startDateTime = engine::Time::wallMillis();
}

void VkSplashSceneController::update() {
    if (loadingNextScene) return;
    const int count = vkAssetBundleDownloader ? vkAssetBundleDownloader->getCount() : 0;
    // Without a downloader this reads as started with a count of 0, so the first update() moves
    // on.
    const bool started = vkAssetBundleDownloader ? vkAssetBundleDownloader->isStarted() : true;
    const std::string line = "Downloading content: " + std::to_string(count);
    // Label and log change only when the count does, not on every frame.
    if (downloadText && downloadText->text() != line) {
        downloadText->setText(line);
        engine::debugLog(line);
    }
    // A count of 0 before the downloader has started does not end the wait.
    if (count == 0 && started) {
        loadingNextScene = true;
        if (downloadText) downloadText->setText("");
        if (loggText) loggText->setText("");
        startRoutine(LoadNextScene());
        return;
    }
    // The limit is 180000 ms: at exactly 180000 the scene still waits, at 180001 it moves on.
    if (engine::Time::wallMillis() - startDateTime > DOWNLOAD_LIMIT_MILLIS) {
        if (downloadText) downloadText->setText("Downloading Failed");
        loadingNextScene = true;
        startRoutine(LoadNextScene());
    }
}

void VkSplashSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
}

engine::Routine VkSplashSceneController::LoadNextScene() {
    engine::debugLog("IntroScene LoadNextScene");
    co_await engine::seconds(3.0f);
    co_await engine::SceneManager::loadSceneAsync("LoginScene");
}
