/*
 * Checks how scenes are registered by name and swapped while an engine runs. The fixture registers
 * two builders, and each fills its scene with a Recorder that writes to the shared log and a
 * Counter that raises a static count, so the tests can read callback order and see which state
 * survives a swap. An asynchronous request returns an operation to inspect before and after a
 * tick, since a valid load is applied at the end of the frame. Tests clear the log just before the
 * frame of interest, so the expected lists cover that frame alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Recorder.hpp"
#include "engine/core/SceneManager.hpp"

using namespace engine;
using enginetest::CallLog;
using enginetest::Recorder;

namespace {

// Stands for a process-wide store such as the session state: it lives outside every scene.
struct ProcessStore {
    // Being static, the count also outlives each fixture, so SetUp has to zero it.
    static inline int flights = 0;
};

// Counts in start(), which runs in a scene's first frame after loading, so a swap alone does not
// raise the count.
struct Counter : Component {
    void start() override { ++ProcessStore::flights; }
};

class SceneLoad : public testing::Test {
protected:
    void SetUp() override {
        ProcessStore::flights = 0;
        // The builder captures the fixture and writes to its log, so it may not run after the
        // fixture is gone; TearDown therefore removes it.
        SceneRegistry::add("OneScene", [this](Scene& s) {
            s.createObject("OneRoot").addComponent<Recorder>(log, "one");
            s.createObject("Count").addComponent<Counter>();
        });
        SceneRegistry::add("TwoScene", [this](Scene& s) {
            // The new scene is already the current one while its builder runs.
            EXPECT_EQ(SceneManager::currentScene(), &s);
            s.createObject("TwoRoot").addComponent<Recorder>(log, "two");
            s.createObject("Count").addComponent<Counter>();
        });
    }
    void TearDown() override {
        SceneRegistry::remove("OneScene");
        SceneRegistry::remove("TwoScene");
    }
    CallLog log;
};

// Holds the log by reference across the suspension, so the log must outlive the routine; the
// fixture's member does.
Routine loadTwo(CallLog& log) {
    AsyncOperation op = SceneManager::loadSceneAsync("TwoScene");
    log.push_back("requested");
    co_await op;
    log.push_back("loaded " + SceneManager::currentScene()->name());
}

} // namespace

TEST_F(SceneLoad, AsyncLoadReplacesTheSceneAtTheEndOfTheFrame) {
    Engine engine;
    ASSERT_TRUE(engine.loadScene("OneScene"));
    engine.tick(0.02f);
    EXPECT_EQ(ProcessStore::flights, 1);

    AsyncOperation op = SceneManager::loadSceneAsync("TwoScene");
    EXPECT_FALSE(op.isDone());
    log.clear();
    engine.tick(0.02f);
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(op.failed());
    // The old scene ran its whole frame, then ended before the new one woke.
    EXPECT_EQ(enginetest::without(log, "fixed"),
              (CallLog{"one.update", "one.late", "one.disable", "one.destroy", "two.awake", "two.enable"}));
    ASSERT_NE(engine.currentScene(), nullptr);
    EXPECT_EQ(engine.currentScene()->name(), "TwoScene");
    EXPECT_NE(engine.currentScene()->find("TwoRoot"), nullptr);
    EXPECT_EQ(engine.currentScene()->find("OneRoot"), nullptr);
    // The new Counter starts in this frame, taking the count from 1 to 2.
    engine.tick(0.02f);
    EXPECT_EQ(ProcessStore::flights, 2); // the store outlived the first scene
}

TEST_F(SceneLoad, RoutineWaitsForTheLoad) {
    Engine engine;
    engine.loadScene("OneScene");
    log.clear();
    // The routine runs at once as far as its co_await, so "requested" is logged before any tick.
    engine.startRoutine(loadTwo(log));
    EXPECT_EQ(log, (CallLog{"requested"}));
    engine.tick(0.02f); // load applied at the end of this frame
    EXPECT_EQ(log.back(), "two.enable");
    log.clear();
    // The waiting routine resumes in the frame after the swap, between update and late update.
    engine.tick(0.02f);
    EXPECT_EQ(enginetest::without(log, "fixed"),
              (CallLog{"two.start", "two.update", "loaded TwoScene", "two.late"}));
}

TEST_F(SceneLoad, UnknownSceneFailsAndKeepsTheCurrentScene) {
    Engine engine;
    engine.loadScene("OneScene");
    LogCapture capture;
    // An unknown name is refused at the call, so the operation is done and failed without a tick.
    AsyncOperation op = SceneManager::loadSceneAsync("NoSuchScene");
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(op.failed());
    EXPECT_TRUE(capture.contains("NoSuchScene"));
    EXPECT_TRUE(capture.contains("OneScene, TwoScene") || capture.contains("OneScene"));
    engine.tick(0.02f);
    EXPECT_EQ(engine.currentScene()->name(), "OneScene");
    EXPECT_FALSE(engine.loadScene("NoSuchScene"));
    EXPECT_EQ(engine.currentScene()->name(), "OneScene");
}

TEST_F(SceneLoad, RegistryListsNamesSorted) {
    auto names = SceneRegistry::names();
    auto one = std::find(names.begin(), names.end(), "OneScene");
    auto two = std::find(names.begin(), names.end(), "TwoScene");
    ASSERT_NE(one, names.end());
    ASSERT_NE(two, names.end());
    EXPECT_LT(one, two);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// Uses no fixture and creates no engine, so nothing could carry the request out later and it must
// come back already failed.
TEST(SceneLoadWithoutEngine, FailsCleanly) {
    LogCapture capture;
    AsyncOperation op = SceneManager::loadSceneAsync("Anything");
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(op.failed());
    EXPECT_EQ(SceneManager::currentScene(), nullptr);
}

TEST_F(SceneLoad, TheLastRequestOfAFrameWinsAndLoadsDuringAFrameWait) {
    Engine engine;
    engine.loadScene("OneScene");
    AsyncOperation first = SceneManager::loadSceneAsync("TwoScene");
    // Replaces the pending request, although it names the scene that is already running.
    AsyncOperation second = SceneManager::loadSceneAsync("OneScene");
    engine.tick(0.02f);
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(first.failed()); // superseded
    EXPECT_TRUE(second.isDone());
    EXPECT_FALSE(second.failed());
    EXPECT_EQ(engine.currentScene()->name(), "OneScene");
    EXPECT_NE(engine.currentScene()->find("OneRoot"), nullptr);

    // An immediate load asked for from inside a frame waits for the frame's end.
    struct Switcher : Component {
        Engine* engine;
        explicit Switcher(Engine& e) : engine(&e) {}
        void update() override { engine->loadScene("TwoScene"); }
    };
    engine.currentScene()->createObject("Switch").addComponent<Switcher>(engine);
    log.clear();
    engine.tick(0.02f);
    EXPECT_EQ(engine.currentScene()->name(), "TwoScene");
    EXPECT_EQ(log.back(), "two.enable");
}
