#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"

#include <cstdint>

namespace engine {
class UiText;
}
class VkAssetBundleDownloader;

/// The first scene of every run: fixes landscape and the volume, shows the terrain content step
/// ("Downloading content: N") and moves on to "LoginScene" once, when the downloader's queue is
/// empty or after three minutes at the latest.
class VkSplashSceneController : public engine::Component, public engine::MessageTarget {
public:
    /// How long the splash waits for the content before it moves on anyway.
    static constexpr std::int64_t DOWNLOAD_LIMIT_MILLIS = 3 * 60 * 1000;

    engine::UiText* downloadText = nullptr;
    engine::UiText* loggText = nullptr;
    VkAssetBundleDownloader* vkAssetBundleDownloader = nullptr;
    /// Wall-clock milliseconds when the scene started.
    std::int64_t startDateTime = 0;
    bool loadingNextScene = false;

    VkSplashSceneController();

    void awake() override;
    void start() override;
    void update() override;
    void OnMessage(const std::string& msg) override;

private:
    /// Logs the move, waits 3 seconds and loads "LoginScene".
    engine::Routine LoadNextScene();
};
