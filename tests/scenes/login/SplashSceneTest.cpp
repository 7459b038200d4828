// The splash: the content step's count, the move to the log-in scene once, and the three-minute limit.
#include "LoginSceneTestSupport.hpp"

#include "content/VkAssetBundleDownloader.hpp"
#include "scenes/login/VkSplashSceneController.hpp"

namespace logintest {
namespace {

TEST_F(LoginSceneTest, SplashCountsTheContentDownAndMovesOnOnce) {
    // An empty picture folder: every tile's entry is empty, the queue still runs through.
    engine::Application::setOption("content-dir", (root_ / "no-pictures").string());
    VkAssetBundleDownloader::clearCache();
    engine::LogCapture log;
    ASSERT_TRUE(engine_->loadScene("IntroScene"));
    auto* splash = scene().findObjectOfType<VkSplashSceneController>();
    ASSERT_NE(splash, nullptr);
    std::vector<std::string> shown;
    ASSERT_TRUE(runUntil([&] {
        const std::string t = splash->downloadText->text();
        if (!t.empty() && (shown.empty() || shown.back() != t)) shown.push_back(t);
        return splash->loadingNextScene;
    }));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Downloading content: 5");
    EXPECT_EQ(shown.back(), "Downloading content: 1");
    EXPECT_EQ(splash->downloadText->text(), "");
    EXPECT_EQ(log.count("IntroScene LoadNextScene"), 1);
    // Three seconds later the log-in scene.
    tick(140);
    EXPECT_EQ(sceneName(), "IntroScene");
    tick(20);
    EXPECT_EQ(sceneName(), "LoginScene");
    EXPECT_EQ(log.count("IntroScene LoadNextScene"), 1);
    EXPECT_TRUE(VkAssetBundleDownloader::cacheFilled());
    EXPECT_EQ(VkAssetBundleDownloader::textureCache.size(), 17u);
}

TEST_F(LoginSceneTest, SplashGivesUpAfterThreeMinutesOnce) {
    ASSERT_TRUE(engine_->loadScene("IntroScene"));
    auto* splash = scene().findObjectOfType<VkSplashSceneController>();
    // A download that never ends: the downloader does not run.
    splash->vkAssetBundleDownloader->setEnabled(false);
    engine::LogCapture log;
    const int limitFrames = static_cast<int>(VkSplashSceneController::DOWNLOAD_LIMIT_MILLIS / 20);
    tick(limitFrames - 5);
    EXPECT_FALSE(splash->loadingNextScene);
    EXPECT_EQ(splash->downloadText->text(), "Downloading content: 0");
    tick(10);
    EXPECT_TRUE(splash->loadingNextScene);
    EXPECT_EQ(splash->downloadText->text(), "Downloading Failed");
    tick(200);
    EXPECT_EQ(sceneName(), "LoginScene");
    EXPECT_EQ(log.count("IntroScene LoadNextScene"), 1);
}

} // namespace
} // namespace logintest
