// Downloads and the device's bundle cache, against files and a loopback HTTPS server of the test's own.
#include "LoopbackHttps.hpp"

#include "engine/core/DataDir.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/BundleCache.hpp"
#include "engine/platform/ContentBundle.hpp"
#include "engine/platform/Download.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch folder that exists as long as its object. The process id and the test's name keep
// parallel runs and other tests apart. The name comes from GoogleTest's current test, so an object
// can be made only while a test is running, which includes the construction of a fixture.
class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() / ("velkor-dl-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by a run that died may carry the same name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Creates the parent folders first, because an ofstream doesn't. The temporary stream is closed at
// the end of its statement, so the bytes are in the file when this returns.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string, so comparing with the expected content
// also catches a missing file.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

/// Every file below `dir`, as relative paths.
std::vector<std::string> filesBelow(const fs::path& dir) {
    // The folder must exist, as the iterator throws otherwise.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no defined order; sorting lets the result be compared with a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

std::string fileUrl(const fs::path& p) {
    return "file://" + p.string();
}

// Polls for at least 3000 times 5 ms, about 15 seconds, before giving up. After that the request
// comes back unfinished and the caller's own checks have to notice it.
std::unique_ptr<engine::BundleRequest> awaitRequest(std::unique_ptr<engine::BundleRequest> r) {
    for (int i = 0; i < 3000 && !r->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return r;
}

/// Accepts a bundle whose "a.txt" reads "alpha".
engine::BundleValidator alphaValidator() {
    // A missing entry and a wrong text give the same reason. RefusedBundlesAreNeverCached looks
    // for that reason in the request's error, so the two texts must stay in step.
    return [](const engine::ContentBundle& b, std::string& why) {
        auto a = b.read("a.txt");
        if (!a || std::string(a->begin(), a->end()) != "alpha") {
            why = "a.txt is not alpha";
            return false;
        }
        return true;
    };
}

TEST(Download, FetchesFilesAndRefusesWhatItMustNot) {
    TempFolder tmp;
    writeFile(tmp.path() / "src" / "data.bin", std::string(5000, 'x'));
    // The port was free a moment ago and nothing was started on it, so a connection there should
    // be refused.
    const std::uint16_t closedPort = testsupport::freeLoopbackPort();
    struct Case {
        std::string name;
        std::string url;
        std::int64_t maxBytes;
        bool ok;
        // Empty when the wording is left open; a failed download must still give some message.
        std::string errorPart;
    };
    // The source is 5000 bytes long, so a cap of 1 << 20 (1048576) lets it through and a cap of
    // 4000 stops it.
    const std::vector<Case> cases{
        {"file", fileUrl(tmp.path() / "src" / "data.bin"), 1 << 20, true, ""},
        {"over the size cap", fileUrl(tmp.path() / "src" / "data.bin"), 4000, false, "larger than the limit"},
        {"missing file", fileUrl(tmp.path() / "src" / "none.bin"), 1 << 20, false, ""},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", 1 << 20, false, ""},
        {"other scheme", "ftp://127.0.0.1/x", 1 << 20, false, "unsupported address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table numbers the target, out-0 to out-4, so a file from one case
        // can't pass for the result of another.
        const fs::path target = tmp.path() / ("out-" + std::to_string(&c - cases.data()));
        engine::DownloadLimits limits;
        limits.maxBytes = c.maxBytes;
        engine::Download d(c.url, target, limits);
        d.wait();
        ASSERT_TRUE(d.isDone());
        EXPECT_EQ(d.succeeded(), c.ok) << d.error();
        if (c.ok) {
            EXPECT_EQ(d.bytes(), 5000);
            EXPECT_EQ(readFile(target), std::string(5000, 'x'));
        } else {
            EXPECT_FALSE(d.error().empty());
            if (!c.errorPart.empty()) {
                EXPECT_NE(d.error().find(c.errorPart), std::string::npos) << d.error();
            }
        }
    }
}

TEST(Download, HttpsTrustsOnlyTheGivenAuthority) {
    TempFolder tmp;
    writeFile(tmp.path() / "www" / "bundle.bin", "secret payload");
    testsupport::LoopbackHttps server(tmp.path() / "www");
    ASSERT_TRUE(server.ok()) << "openssl s_server did not start";

    engine::DownloadLimits trusted;
    // The server's certificate is self-signed, so it serves as its own authority here.
    trusted.caFile = server.certificate().string();
    engine::Download good(server.url("bundle.bin"), tmp.path() / "good", trusted);
    good.wait();
    EXPECT_TRUE(good.succeeded()) << good.error();
    EXPECT_EQ(readFile(tmp.path() / "good"), "secret payload");

    // The system's authorities do not know the test's certificate: verification refuses it.
    engine::Download untrusted(server.url("bundle.bin"), tmp.path() / "bad");
    untrusted.wait();
    EXPECT_FALSE(untrusted.succeeded());
    EXPECT_FALSE(untrusted.error().empty());
}

// Gives each test its own data directory and a source folder beside it. Bundles are written to the
// source and requested by address, so what turns up below the data directory can be told apart
// from the test's own files.
class BundleCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStdout(false);
        // Must come before the first request, so that the cache lands in this test's folder and
        // starts out empty.
        engine::DataDir::set(tmp_.path() / "data");
        source_ = tmp_.path() / "source";
        fs::create_directories(source_);
    }
    // Writes a bundle into the source folder and returns its path. The check is an EXPECT because
    // an ASSERT returns without a value, which a function with a result can't do.
    fs::path bundleFile(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> e;
        for (auto& [n, b] : entries) e.emplace_back(n, bytesOf(b));
        const fs::path file = source_ / name;
        std::string error;
        EXPECT_TRUE(engine::writeContentBundle(file, e, &error)) << error;
        return file;
    }
    TempFolder tmp_;
    fs::path source_;
};

TEST_F(BundleCacheTest, HitMissCorruptAndMissingSource) {
    // Extracted by name, the second entry would land one folder above its target; the checks at
    // the end look for it.
    const fs::path good = bundleFile("good.bundle", {{"a.txt", "alpha"}, {"../escape.txt", "out"}});
    const std::string url = fileUrl(good);

    // Miss: fetched, validated and stored.
    auto first = awaitRequest(engine::BundleCache::request(url, 1, 0, alphaValidator()));
    ASSERT_TRUE(first->succeeded()) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_GT(first->downloadedBytes(), 0);
    EXPECT_TRUE(engine::BundleCache::isCached(url, 1));
    auto bundle = first->takeBundle();
    ASSERT_TRUE(bundle);
    // Names come back as written and in the order written, the one with the dots included.
    EXPECT_EQ(bundle->names(), (std::vector<std::string>{"a.txt", "../escape.txt"}));

    // Hit: the source is gone, the cache serves it without a download.
    fs::remove(good);
    auto second = awaitRequest(engine::BundleCache::request(url, 1, 0, alphaValidator()));
    ASSERT_TRUE(second->succeeded()) << second->error();
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(second->downloadedBytes(), 0);

    // Another version of the same address is a miss, and its source is missing now.
    auto otherVersion = awaitRequest(engine::BundleCache::request(url, 2, 0, alphaValidator()));
    EXPECT_FALSE(otherVersion->succeeded());
    EXPECT_FALSE(engine::BundleCache::isCached(url, 2));

    // Corrupt cached copy: dropped, fetched again from the restored source.
    bundleFile("good.bundle", {{"a.txt", "alpha"}});
    // The cached file still exists after this, so its presence alone can't count as a hit: the
    // content has to be checked again when it is served.
    writeFile(engine::BundleCache::fileFor(url, 1), "PK garbage");
    auto third = awaitRequest(engine::BundleCache::request(url, 1, 0, alphaValidator()));
    ASSERT_TRUE(third->succeeded()) << third->error();
    EXPECT_FALSE(third->fromCache());

    // Nothing but the cached bundle was ever written below the data directory; no entry was
    // extracted by name.
    EXPECT_EQ(
        filesBelow(tmp_.path() / "data"),
        (std::vector<std::string>{fs::relative(engine::BundleCache::fileFor(url, 1), tmp_.path() / "data")}));
    EXPECT_FALSE(fs::exists(tmp_.path() / "escape.txt"));
    EXPECT_FALSE(fs::exists(tmp_.path() / "data" / "escape.txt"));
}

TEST_F(BundleCacheTest, RefusedBundlesAreNeverCached) {
    const fs::path good =
        bundleFile("whole.bundle", {{"a.txt", "alpha"}, {"b.txt", std::string(20000, 'b')}});
    const std::string whole = readFile(good);
    // Half the bytes of a good bundle, like a transfer that was cut off.
    writeFile(source_ / "truncated.bundle", whole.substr(0, whole.size() / 2));
    writeFile(source_ / "text.bundle", "this is not an archive");
    bundleFile("wrong.bundle", {{"a.txt", "beta"}});
    struct Case {
        std::string file;
        // With 0 the request goes through without a matching checksum, as the other tests show;
        // 12345 is a wrong value for whole.bundle.
        std::uint32_t crc;
        std::string errorPart;
    };
    const std::vector<Case> cases{
        {"truncated.bundle", 0, "not a content bundle"},
        {"text.bundle", 0, "not a content bundle"},
        {"wrong.bundle", 0, "a.txt is not alpha"},
        {"whole.bundle", 12345, "checksum"},
        {"absent.bundle", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string url = fileUrl(source_ / c.file);
        auto r = awaitRequest(engine::BundleCache::request(url, 1, c.crc, alphaValidator()));
        ASSERT_TRUE(r->isDone());
        EXPECT_FALSE(r->succeeded());
        EXPECT_FALSE(r->takeBundle());
        if (!c.errorPart.empty()) {
            EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
        }
        EXPECT_FALSE(engine::BundleCache::isCached(url, 1));
    }
    // No temporary file is left behind either.
    if (fs::exists(engine::BundleCache::folder())) {
        // The folder may not exist when nothing was stored, and listing a missing folder would
        // throw.
        EXPECT_TRUE(filesBelow(engine::BundleCache::folder()).empty());
    }

    // The right checksum is accepted.
    const std::uint32_t crc = engine::fileCrc32(good);
    // The loop had this same address and version refused for its checksum. Its success now shows
    // that a refusal isn't remembered.
    auto ok = awaitRequest(engine::BundleCache::request(fileUrl(good), 1, crc, alphaValidator()));
    EXPECT_TRUE(ok->succeeded()) << ok->error();
}

TEST_F(BundleCacheTest, HttpsBundleIsCachedOnlyWithTheRightAuthority) {
    bundleFile("net.bundle", {{"a.txt", "alpha"}});
    testsupport::LoopbackHttps server(source_);
    ASSERT_TRUE(server.ok());
    const std::string url = server.url("net.bundle");
    // Without limits no authority file is named, so the server's self-signed certificate is not
    // accepted.
    auto refused = awaitRequest(engine::BundleCache::request(url, 3, 0, alphaValidator()));
    EXPECT_FALSE(refused->succeeded());
    EXPECT_FALSE(engine::BundleCache::isCached(url, 3));

    engine::DownloadLimits limits;
    limits.caFile = server.certificate().string();
    // Same address and version as the refused request; the authority file is the only difference.
    auto fetched = awaitRequest(engine::BundleCache::request(url, 3, 0, alphaValidator(), limits));
    ASSERT_TRUE(fetched->succeeded()) << fetched->error();
    EXPECT_TRUE(engine::BundleCache::isCached(url, 3));
    engine::BundleCache::clear();
    EXPECT_FALSE(engine::BundleCache::isCached(url, 3));
}

TEST(ContentBundle, ReadsOnlyExactNamesWithinTheSizeLimit) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "b.bundle";
    ASSERT_TRUE(engine::writeContentBundle(file, {{"dir/Pic.JPG", bytesOf("1234567890")}}, nullptr));
    std::string error;
    auto b = engine::ContentBundle::open(file, &error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->read("dir/Pic.JPG").value_or(std::vector<std::uint8_t>{}), bytesOf("1234567890"));
    // Lookup respects case and wants the full path, so neither the lower-case name nor the bare
    // file name finds the entry.
    EXPECT_FALSE(b->read("dir/pic.jpg"));
    EXPECT_FALSE(b->read("Pic.JPG"));
    // The entry holds ten bytes, one more than this limit.
    EXPECT_FALSE(b->read("dir/Pic.JPG", 9));
    // Here the limit is for the bundle file. Ten bytes of content plus the entry's name already
    // exceed 10.
    EXPECT_FALSE(engine::ContentBundle::open(file, &error, 10));
    EXPECT_NE(error.find("larger than"), std::string::npos);
}

} // namespace
