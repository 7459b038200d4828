// The terrain content step: the asset table, the downloader on both paths, the flight scenes'
// controller and the scene's own fetcher, headless on the virtual clock.
#include "content/VkAssetBundleDownloader.hpp"
#include "content/VkAssetController.hpp"
#include "content/VkDownloadAssetBundle.hpp"
#include "content/VkTerrainAssets.hpp"
#include "content/VkTerrainContent.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/BundleCache.hpp"
#include "engine/platform/ContentBundle.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TreeInstances.hpp"
#include "engine/ui/UiText.hpp"
#include "session/VkSessionState.hpp"

#include "../engine/platform/LoopbackHttps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A picture whose red channel tells the asset it was made for.
engine::Image marked(int index) {
    // Steps of 1/20 are wide enough to survive 8-bit channels: index 7 gives 0.35, stored as
    // 89/255 = 0.349, and times 20 that is 6.98, which markOf rounds back to 7.
    return engine::Image(8, 8, glm::vec4(static_cast<float>(index) / 20.0f, 0.5f, 0.5f, 1.0f));
}

// Gives -1 for a null texture, which no real index equals, so a missing picture cannot pass for
// asset 0.
int markOf(const std::shared_ptr<engine::Texture>& t) {
    return t ? static_cast<int>(std::lround(t->image().pixel(4, 4).r * 20.0f)) : -1;
}

// An unknown path yields the list's size, 17, one past the last valid index.
int indexOf(const std::string& path) {
    const auto all = vkcontent::allAssetPaths();
    return static_cast<int>(std::find(all.begin(), all.end(), path) - all.begin());
}

// Gives each test its own folder, named after the process and the test, so that runs side by side
// do not share files. The texture caches, options and data directory are static state that
// outlives a test, so they are set or cleared around each one.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        engine::Application::reset();
        root_ = fs::temp_directory_path() / ("velkor-content-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        engine::DataDir::set(root_ / "data");
        engine::Application::setOption("content-dir", (root_ / "pictures").string());
        VkAssetBundleDownloader::clearCache();
        VkDownloadAssetBundle::textureCache.clear();
        // Drops a painter left by an earlier test, since such a painter may refer to that test's
        // local variables.
        vkcontent::setPicturePainter(nullptr);
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        scene_ = &engine_->loadEmptyScene("ContentTest");
    }
    void TearDown() override {
        // The engine goes first, so the scene's components are gone before the caches, options and
        // files they work with are taken away.
        engine_.reset();
        VkAssetBundleDownloader::clearCache();
        VkDownloadAssetBundle::textureCache.clear();
        engine::Application::reset();
        fs::remove_all(root_);
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->tick(0.02f);
    }

    /// Runs frames until `done` or a real-time limit.
    template <class F> bool runUntil(F done, int maxFrames = 3000) {
        // Each tick advances the simulation by 0.02 s, while the sleep of 1 ms gives worker
        // threads real time to finish. The default 3000 frames are thus 60 simulated seconds but
        // only about 3 real ones at the least.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, because the last tick may have been the one that met the condition.
        return done();
    }

    /// The five bundles as the packer writes them, with marked pictures.
    fs::path writeBundles(const std::string& folder) {
        const fs::path dir = root_ / folder;
        for (std::uint32_t v = 1; v <= 5; ++v) {
            const auto& spec = vkcontent::bundle(v);
            std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
            // The entry gets the bundle's lower-case name, but the mark is looked up by the asset
            // path itself, since indexOf compares exact strings.
            for (const std::string& path : spec.assets)
                entries.emplace_back(vkcontent::bundleEntryName(path), marked(indexOf(path)).encodePng());
            EXPECT_TRUE(engine::writeContentBundle(dir / spec.fileName, entries, nullptr));
        }
        return dir;
    }

    /// The 17 tiles as the flight scenes carry them, and a set of trees.
    void buildTiles() {
        // The tiles start without a texture, which lets a test tell a tile not yet handled from
        // one that was given the default texture.
        for (const auto& tile : vkcontent::tiles())
            scene_->createObject(tile.objectName).addComponent<engine::TerrainTile>();
        scene_->createObject("Trees").addComponent<engine::TreeInstances>(
            std::make_shared<engine::Mesh>(), engine::Material::colored(glm::vec4(1)));
    }

    // Dereferences both lookups unchecked, so buildTiles must have run and the name must be one of
    // its tiles.
    engine::TerrainTile& tile(const std::string& name) {
        return *scene_->find(name)->getComponent<engine::TerrainTile>();
    }

    // The component starts in the next tick, not when it is added, so there is still time here to
    // attach the text it reports to.
    VkAssetBundleDownloader& downloader() {
        auto& d = scene_->createObject("Downloader").addComponent<VkAssetBundleDownloader>();
        d.loggText = &scene_->createObject("Log").addComponent<engine::UiText>();
        return d;
    }

    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
};

TEST(ContentAssets, TilesPathsAndBundles) {
    // The arguments are column, then row. Column 0, row 0 is the surrounding tile, which lies in
    // the France1 folder; the others are in France0.
    EXPECT_EQ(vkcontent::assetPath(0, 0), "Terrain/Europe/France/France1/France1_x0_y0.jpg");
    EXPECT_EQ(vkcontent::assetPath(3, 2), "Terrain/Europe/France/France0/France0_x3_y2.jpg");
    EXPECT_EQ(vkcontent::bundleEntryName(vkcontent::assetPath(3, 2)),
              "terrain/europe/france/france0/france0_x3_y2.jpg");
    EXPECT_EQ(vkcontent::pictureFileName(vkcontent::assetPath(4, 1)), "france0_x4_y1.jpg");
    EXPECT_EQ(vkcontent::tiles().size(), 17u);
    // The set drops duplicates, so a size of 17 = 4 * 4 + 1 shows that no path is listed in two
    // bundles.
    std::set<std::string> all;
    for (std::uint32_t v = 1; v <= 5; ++v) {
        const auto& b = vkcontent::bundle(v);
        EXPECT_EQ(b.version, v);
        EXPECT_EQ(b.assets.size(), v == 5 ? 1u : 4u);
        for (const auto& p : b.assets) all.insert(p);
    }
    EXPECT_EQ(all.size(), 17u);
    // Bundle 2 holds row 2, running from column 1 to column 4.
    EXPECT_EQ(vkcontent::bundle(2).assets.front(), vkcontent::assetPath(1, 2));
    EXPECT_EQ(vkcontent::bundle(2).assets.back(), vkcontent::assetPath(4, 2));
}

TEST(ContentAssets, TreeDistanceFollowsTheFrameRate) {
    // The distance stays at 100 up to 25 frames per second and at 800 from 35 on, with a straight
    // line of 70 per frame between them: 30 gives 100 + 5 * 70 = 450 and 34 gives 100 + 9 * 70 =
    // 730.
    const std::vector<std::pair<int, float>> table{{10, 100}, {20, 100}, {25, 100}, {30, 450},
                                                   {34, 730}, {35, 800}, {60, 800}};
    for (auto [fps, dist] : table)
        EXPECT_NEAR(VkAssetController::desiredTreeDistance(fps), dist, 0.01f) << fps;
}

TEST_F(ContentTest, DesktopPathReadsThePictureFolder) {
    fs::create_directories(root_ / "pictures");
    for (const std::string& path : vkcontent::allAssetPaths()) {
        // One picture is absent and another is unreadable; both must end as null entries without
        // stopping the count from reaching 0.
        if (path == vkcontent::assetPath(2, 3)) continue; // missing
        std::ofstream f(root_ / "pictures" / vkcontent::pictureFileName(path), std::ios::binary);
        if (path == vkcontent::assetPath(1, 4)) {
            f << "not a picture";
            continue;
        }
        // The bytes are PNG although the file name ends in .jpg, so the marks checked below come
        // through only if the reader goes by content, not by extension.
        auto jpeg = marked(indexOf(path)).encodePng();
        f.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    VkAssetBundleDownloader& d = downloader();
    tick();
    ASSERT_TRUE(d.isStarted());
    // Records each change of the counter as the frames pass, so that its first value can be
    // checked as well as its last.
    std::vector<int> counts;
    ASSERT_TRUE(runUntil([&] {
        if (counts.empty() || counts.back() != d.getCount()) counts.push_back(d.getCount());
        return d.getCount() == 0;
    }));
    // The counter runs per bundle, not per picture: 5 bundles for 17 pictures.
    EXPECT_EQ(counts.front(), 5);
    EXPECT_EQ(counts.back(), 0);
    // Null entries count too. On this path a picture that cannot be read still gets a key, whereas
    // a skipped bundle leaves no keys at all.
    EXPECT_EQ(VkAssetBundleDownloader::textureCache.size(), 17u);
    for (const std::string& path : vkcontent::allAssetPaths()) {
        SCOPED_TRACE(path);
        const auto& t = VkAssetBundleDownloader::textureCache.at(path);
        if (path == vkcontent::assetPath(2, 3) || path == vkcontent::assetPath(1, 4))
            EXPECT_EQ(t, nullptr);
        else
            EXPECT_EQ(markOf(t), indexOf(path));
    }
    // The log line of the last bundle handled (the surrounding tile).
    EXPECT_EQ(d.loggText->text(), "\nLoaded tex france1_x0_y0.jpg");
}

TEST_F(ContentTest, FirstStartDrawsMissingPicturesOnceForTheNextStart) {
    // The pictures are drawn on worker threads, several at once.
    std::atomic<int> painted = 0;
    vkcontent::setPicturePainter([&](const std::string& path) {
        ++painted;
        return marked(indexOf(path));
    });
    VkAssetBundleDownloader& d = downloader();
    ASSERT_TRUE(runUntil([&] { return d.isStarted() && d.getCount() == 0; }));
    // One call for each asset; a higher number would mean that two workers had drawn the same
    // picture.
    EXPECT_EQ(painted, 17);
    EXPECT_EQ(markOf(VkAssetBundleDownloader::textureCache.at(vkcontent::assetPath(3, 3))),
              indexOf(vkcontent::assetPath(3, 3)));
    // Stored as pictures in the data directory: the next run reads them instead of drawing.
    EXPECT_TRUE(fs::exists(vkcontent::ContentSettings::deviceFolder() / "france0_x3_y3.jpg"));
    // Empties only the textures in memory. The painter is still installed, so an unchanged count
    // after the refill shows that the pictures came from the files.
    VkAssetBundleDownloader::clearCache();
    VkAssetBundleDownloader::fillFromDevice();
    EXPECT_EQ(painted, 17);
    EXPECT_NE(VkAssetBundleDownloader::textureCache.at(vkcontent::assetPath(3, 3)), nullptr);
}

TEST_F(ContentTest, BundlePathCountsDownCachesAndServesFromTheCacheWithoutTheSource) {
    const fs::path dir = writeBundles("bundles");
    // A file URL sends the downloader along the bundle path instead of the picture folder, with no
    // server needed.
    engine::Application::setOption("content-url", "file://" + dir.string());
    {
        VkAssetBundleDownloader& d = downloader();
        ASSERT_TRUE(runUntil([&] { return d.isStarted() && d.getCount() == 0; }));
    }
    for (std::uint32_t v = 1; v <= 5; ++v)
        EXPECT_TRUE(engine::BundleCache::isCached(vkcontent::ContentSettings::bundleUrl(v), v)) << v;
    for (const std::string& path : vkcontent::allAssetPaths())
        EXPECT_EQ(markOf(VkAssetBundleDownloader::textureCache.at(path)), indexOf(path)) << path;

    // A second start with the bundles' folder gone still reaches 0, from the device cache.
    fs::remove_all(dir);
    // With the textures gone from memory and the source folder removed, the stored bundles are all
    // that can fill the cache again.
    VkAssetBundleDownloader::clearCache();
    engine::LogCapture log;
    // A new scene brings a fresh downloader, which must start and count from the beginning like
    // the first one.
    scene_ = &engine_->loadEmptyScene("SecondStart");
    VkAssetBundleDownloader& again = downloader();
    ASSERT_TRUE(runUntil([&] { return again.isStarted() && again.getCount() == 0; }));
    // One line per bundle, so not one of the five was fetched another way.
    EXPECT_EQ(log.count("from the device cache"), 5);
    EXPECT_EQ(VkAssetBundleDownloader::textureCache.size(), 17u);
}

TEST_F(ContentTest, FailedBundlesAreSkippedAndFetchedAgainAtTheNextStart) {
    const fs::path dir = writeBundles("bundles");
    // Row 2 truncated, row 4 not an archive, the surrounding tile's bundle missing.
    const fs::path row2 = dir / vkcontent::bundle(2).fileName;
    // The archive is read whole before the same file is reopened with trunc, which empties it at
    // once.
    std::string whole;
    {
        std::ifstream in(row2, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Only the last 40 bytes are cut, so the file still begins like a proper archive and the
    // damage lies at its end.
    std::ofstream(row2, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 40);
    std::ofstream(dir / vkcontent::bundle(4).fileName, std::ios::trunc) << "<html>not found</html>";
    fs::remove(dir / vkcontent::bundle(5).fileName);
    engine::Application::setOption("content-url", "file://" + dir.string());

    engine::LogCapture log;
    VkAssetBundleDownloader& d = downloader();
    ASSERT_TRUE(runUntil([&] { return d.isStarted() && d.getCount() == 0; }));
    // Each of the three kinds of damage is skipped with a log line of its own, and the counter
    // still reaches 0.
    EXPECT_EQ(log.count("skipped"), 3);
    for (std::uint32_t v = 1; v <= 5; ++v) {
        const bool good = v == 1 || v == 3;
        EXPECT_EQ(engine::BundleCache::isCached(vkcontent::ContentSettings::bundleUrl(v), v), good) << v;
        // A skipped bundle leaves no key, not even a null one, for any of its pictures.
        for (const std::string& path : vkcontent::bundle(v).assets)
            EXPECT_EQ(VkAssetBundleDownloader::textureCache.count(path), good ? 1u : 0u) << path;
    }
    // Only cached bundles live in the cache folder: no partial file stays behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(engine::BundleCache::folder())) {
        EXPECT_EQ(e.path().extension(), ".bundle") << e.path();
        ++files;
    }
    // The two files are the bundles of rows 1 and 3.
    EXPECT_EQ(files, 2);
}

TEST_F(ContentTest, HttpsBundlesFromALoopbackServer) {
    const fs::path dir = writeBundles("www");
    testsupport::LoopbackHttps server(dir);
    ASSERT_TRUE(server.ok());
    engine::Application::setOption("content-url", "https://127.0.0.1:" + std::to_string(server.port()));
    // The loopback server presents its own certificate, so the downloader has to be told to accept
    // it as an authority for the connection.
    engine::Application::setOption("content-ca", server.certificate().string());
    VkAssetBundleDownloader& d = downloader();
    // Allows more frames than the default, since connections and handshakes take real time that
    // the virtual clock does not cover.
    ASSERT_TRUE(runUntil([&] { return d.isStarted() && d.getCount() == 0; }, 20000));
    for (std::uint32_t v = 1; v <= 5; ++v)
        EXPECT_TRUE(engine::BundleCache::isCached(vkcontent::ContentSettings::bundleUrl(v), v)) << v;
    // Mark 0 belongs to the surrounding tile, the first path in the list; a null texture would
    // give -1.
    EXPECT_EQ(markOf(VkAssetBundleDownloader::textureCache.at(vkcontent::assetPath(0, 0))), 0);
}

TEST_F(ContentTest, ControllerAppliesOneBundlePerFrameAndDefaultsWhereTheCacheHasNothing) {
    buildTiles();
    // The cache holds rows 3 and 1 only; row 1's first tile has an empty entry.
    VkAssetBundleDownloader::fillFromDevice(); // marks the cache filled; the device holds nothing
    // Empties the map directly instead of calling clearCache, so the mark set by the line above
    // stays and the entries added next are the whole content.
    VkAssetBundleDownloader::textureCache.clear();
    for (std::uint32_t v : {3u, 1u})
        for (const std::string& path : vkcontent::bundle(v).assets)
            VkAssetBundleDownloader::textureCache[path] =
                std::make_shared<engine::Texture>(marked(indexOf(path)), false);
    // A key with a null value is a different case from a missing key, and the two are told apart
    // at the end of the test.
    VkAssetBundleDownloader::textureCache[vkcontent::assetPath(1, 1)] = nullptr;

    auto& c = scene_->createObject("AssetController").addComponent<VkAssetController>();
    tick(); // start and connect
    EXPECT_TRUE(c.layersConnected);
    EXPECT_EQ(c.terrains.size(), 17u);
    tick(); // row 3
    EXPECT_EQ(markOf(tile("France0_x2_y3").diffuseTexture()), indexOf(vkcontent::assetPath(2, 3)));
    // Row 2 is next in line and untouched so far, hence null and not yet the default texture. This
    // is what shows that a frame handles a single bundle.
    EXPECT_EQ(tile("France0_x2_y2").diffuseTexture(), nullptr);
    tick(4); // rows 2, 4, 1 and the surrounding tile
    // Row 2 and the surrounding tile have no key in the cache, so they fall back to the default
    // texture.
    EXPECT_EQ(tile("France0_x2_y2").diffuseTexture(), c.defaultTexture);
    EXPECT_EQ(tile("France1_x0_y0").diffuseTexture(), c.defaultTexture);
    EXPECT_EQ(markOf(tile("France0_x4_y1").diffuseTexture()), indexOf(vkcontent::assetPath(4, 1)));
    // An empty entry gives the tile no texture of its own.
    EXPECT_EQ(tile("France0_x1_y1").diffuseTexture(), nullptr);
    EXPECT_TRUE(c.assetsLists.empty());
}

TEST_F(ContentTest, TreeDistanceMovesTowardTheWantedDistanceByStepsOfAFifth) {
    buildTiles();
    VkAssetBundleDownloader::fillFromDevice();
    auto& c = scene_->createObject("AssetController").addComponent<VkAssetController>();
    auto* trees = scene_->findObjectOfType<engine::TreeInstances>();
    // 30 frames per second ask for a distance of 450, far below the 800 the trees start from, so
    // the distance has to move down.
    VkSessionState::currentFps = 30;
    tick(11); // connect, then 10 frames of adjustment
    EXPECT_NEAR(c.desiredTreeDist, 450.0f, 0.01f);
    // Ten frames at 0.2 each: 800 - 10 * 0.2 = 798. The first of the 11 ticks only connects.
    EXPECT_NEAR(c.currentTreeDist, 798.0f, 0.01f);
    EXPECT_NEAR(trees->drawDistance, c.currentTreeDist, 1e-4f);
    VkSessionState::currentFps = 60;
    // Ten steps of 0.2 bring 798 back to 800; the other 20 frames show that the distance then
    // stays there instead of running past it.
    tick(30);
    EXPECT_NEAR(c.currentTreeDist, 800.0f, 0.2f);
    EXPECT_LE(c.currentTreeDist, 800.0f + 1e-3f);
    // The frame rate is static session state that SetUp does not reset, so it is put back for the
    // tests that follow.
    VkSessionState::currentFps = 60;
}

TEST_F(ContentTest, SceneFetcherUsesItsOwnCacheAndFetchesOnlyWhatIsMissing) {
    buildTiles();
    const fs::path dir = writeBundles("bundles");
    engine::Application::setOption("content-url", "file://" + dir.string());
    // Row 3 is already in the fetcher's own cache: it is applied without a download.
    for (const std::string& path : vkcontent::bundle(3).assets)
        VkDownloadAssetBundle::textureCache[path] = std::make_shared<engine::Texture>(marked(19), false);
    engine::LogCapture log;
    auto& f = scene_->createObject("DownloadAssetBundle").addComponent<VkDownloadAssetBundle>();
    tick();
    ASSERT_TRUE(runUntil([&] { return f.urlList.empty() && !f.downloading; }));
    // Five bundles less row 3, which is already there.
    EXPECT_EQ(log.count("DOWNLOADING "), 4);
    EXPECT_FALSE(log.contains("DOWNLOADING " + vkcontent::ContentSettings::bundleUrl(3)));
    EXPECT_TRUE(log.contains(">>>>>>>>>  asset terrain/europe/france/france0/france0_x1_y2.jpg"));
    EXPECT_EQ(markOf(tile("France0_x1_y3").diffuseTexture()), 19);
    EXPECT_EQ(markOf(tile("France0_x3_y4").diffuseTexture()), indexOf(vkcontent::assetPath(3, 4)));
    // The 4 preset pictures of row 3 plus 13 fetched ones: three rows of 4 and the surrounding
    // tile.
    EXPECT_EQ(VkDownloadAssetBundle::textureCache.size(), 17u);
    // The splash's cache is a different one.
    EXPECT_TRUE(VkAssetBundleDownloader::textureCache.empty());
}

} // namespace
