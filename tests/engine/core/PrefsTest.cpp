/*
 * Exercises the preference store against real files, plus the choice of the default data
 * directory. Prefs keeps its state in static functions, so the fixture resets it around every test
 * and gives each one its own empty directory. The tests write through the setters and save, or
 * plant damaged files directly, then open the directory and look at values, log lines and leftover
 * files. Together they require that neither a bad file nor a failed write costs the player the
 * previously stored data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/DataDir.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The directory name joins the process id and the test name, so test processes running side by
// side do not touch each other's files.
class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velkor-prefs-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Prefs::reset();
    }
    void TearDown() override {
        // Resetting first makes Prefs forget the directory before it is deleted, so no state leads
        // into the next test.
        Prefs::reset();
        fs::remove_all(dir);
    }
    void writeFile(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A file that cannot be opened yields an empty string, not an error.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

} // namespace

TEST_F(PrefsTest, ValuesSurviveASaveAndReload) {
    Prefs::open(dir);
    EXPECT_FALSE(Prefs::hasKey("volume"));
    EXPECT_FLOAT_EQ(Prefs::getFloat("volume", 0.8f), 0.8f);
    Prefs::setFloat("volume", 0.35f);
    Prefs::setInt("practiceLevel", 3);
    // Quotes and a non-ASCII letter check that the text is escaped on writing and restored
    // unchanged on reading.
    Prefs::setString("lastName", "Élise \"Red\" ;; Baron");
    Prefs::setInt("gone", 1);
    Prefs::deleteKey("gone");
    EXPECT_TRUE(Prefs::dirty());
    ASSERT_TRUE(Prefs::save());
    EXPECT_FALSE(Prefs::dirty());
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));

    // Dropping the values in memory ensures that the ones read below come from the disk.
    Prefs::reset();
    Prefs::open(dir);
    EXPECT_FLOAT_EQ(Prefs::getFloat("volume", 0.8f), 0.35f);
    EXPECT_EQ(Prefs::getInt("practiceLevel", 0), 3);
    EXPECT_EQ(Prefs::getString("lastName"), "Élise \"Red\" ;; Baron");
    EXPECT_FALSE(Prefs::hasKey("gone"));
}

TEST_F(PrefsTest, WrongTypeGivesTheDefault) {
    Prefs::open(dir);
    Prefs::setString("s", "text");
    Prefs::setInt("i", 4);
    Prefs::setFloat("f", 1.5f);
    // Conversion goes one way: the int 4 can be read as 4.0, but the float 1.5 asked for as an int
    // gives the default -1. Strings and numbers never convert into each other.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    } cases[] = {{"s", -1, -1.0f, "text"},
                 {"i", 4, 4.0f, "dflt"},
                 {"f", -1, 1.5f, "dflt"},
                 {"none", -1, -1.0f, "dflt"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Prefs::getInt(c.key, -1), c.asInt);
        EXPECT_FLOAT_EQ(Prefs::getFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(Prefs::getString(c.key, "dflt"), c.asString);
    }
}

TEST_F(PrefsTest, CorruptFileGivesDefaultsAndAWarning) {
    // A cut-off object, plain text, valid JSON whose top level is not an object, and an empty file
    // all count as corrupt.
    for (const char* text : {"{\"volume\": 0.5", "not json at all", "[1, 2, 3]", ""}) {
        SCOPED_TRACE(text);
        writeFile(dir / "prefs.json", text);
        // A fresh capture for each text makes the expected count one warning per open, not a
        // running total.
        LogCapture capture;
        Prefs::open(dir);
        EXPECT_FALSE(Prefs::hasKey("volume"));
        EXPECT_EQ(Prefs::getInt("volume", 7), 7);
        EXPECT_EQ(capture.warnings().size(), 1u);
        EXPECT_TRUE(capture.contains("corrupt"));
        // The player's file is kept beside, not lost to the next save.
        EXPECT_EQ(readFile(dir / "prefs.json.corrupt"), text);
        EXPECT_TRUE(capture.contains("prefs.json.corrupt"));
    }
    // A save replaces the corrupt file with a good one.
    Prefs::setInt("volume", 9);
    ASSERT_TRUE(Prefs::save());
    Prefs::open(dir);
    EXPECT_EQ(Prefs::getInt("volume", 0), 9);
}

TEST_F(PrefsTest, CrashMidWriteLeavesTheOldFileIntact) {
    Prefs::open(dir);
    Prefs::setInt("rank", 2);
    ASSERT_TRUE(Prefs::save());
    std::string before = readFile(dir / "prefs.json");

    // A save that died after writing half of its temporary file.
    writeFile(dir / "prefs.json.tmp", "{\"rank\": 3, \"fu");
    LogCapture capture;
    Prefs::reset();
    Prefs::open(dir);
    // The value 2 comes from the last complete save; the 3 in the temporary file must not be
    // picked up. Opening also removes that leftover.
    EXPECT_EQ(Prefs::getInt("rank", 0), 2);
    EXPECT_EQ(readFile(dir / "prefs.json"), before);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
    EXPECT_TRUE(capture.contains("unfinished"));
}

TEST_F(PrefsTest, FailedSaveKeepsTheOldFileAndReportsIt) {
    Prefs::open(dir);
    Prefs::setInt("rank", 2);
    ASSERT_TRUE(Prefs::save());
    std::string before = readFile(dir / "prefs.json");
    // A directory where the temporary file should go makes the write fail.
    fs::create_directories(dir / "prefs.json.tmp");
    Prefs::setInt("rank", 5);
    LogCapture capture;
    EXPECT_FALSE(Prefs::save());
    // The values stay marked as unsaved after a failure, so the change to 5 is still known to be
    // pending.
    EXPECT_TRUE(Prefs::dirty());
    EXPECT_EQ(readFile(dir / "prefs.json"), before);
    EXPECT_TRUE(capture.contains("not saved"));
}

// Without an open directory there is no file path: setters and getters still work, but save
// returns false.
TEST_F(PrefsTest, NothingOpenedStaysInMemory) {
    LogCapture capture;
    Prefs::setInt("a", 1);
    EXPECT_EQ(Prefs::getInt("a"), 1);
    EXPECT_FALSE(Prefs::save());
    EXPECT_TRUE(Prefs::filePath().empty());
}

TEST(DataDirTest, DefaultFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards that pointer is only tested for null, to tell a variable that was unset from one
    // that was empty.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/velkor-xdg-test", 1);
    EXPECT_EQ(DataDir::defaultPath(), fs::path("/tmp/velkor-xdg-test/velkor"));
    ::setenv("XDG_DATA_HOME", "relative/path", 1); // not absolute: ignored
    EXPECT_NE(DataDir::defaultPath(), fs::path("relative/path/velkor"));
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
