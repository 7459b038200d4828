/*
 * Pins the order in which one engine tick calls its parts: starts, fixed steps with physics,
 * updates, routines, late updates, rendering and due destroys. Recorders and fake physics and
 * render hooks write into one shared log, which is compared with the full expected list. Two
 * further tests check how many fixed steps a frame gets from the time accumulated so far,
 * including over a long steady run.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Recorder.hpp"
#include "engine/core/Time.hpp"

using namespace engine;
using enginetest::CallLog;
using enginetest::Recorder;

namespace {

struct FakePhysics : PhysicsHook {
    CallLog* log;
    std::function<void()> onFirstEvents;
    std::vector<float> steps;
    explicit FakePhysics(CallLog& l) : log(&l) {}
    void step(float dt) override {
        steps.push_back(dt);
        log->push_back("physics.step");
    }
    void dispatchEvents() override {
        log->push_back("physics.events");
        // The callback is emptied before it is called, so it runs once, in the first physics step
        // only.
        if (onFirstEvents) std::exchange(onFirstEvents, nullptr)();
    }
};

struct FakeRender : RenderHook {
    CallLog* log;
    explicit FakeRender(CallLog& l) : log(&l) {}
    void render(Scene&) override { log->push_back("render"); }
};

// Waits before its first note, so a routine started in frame 1 first reports in frame 2. It has no
// end of its own.
Routine everyFrame(Recorder& r) {
    for (;;) {
        co_await nextFrame();
        r.note("routine");
    }
}

} // namespace

// Two frames with fixed steps, a delayed destroy, an object instantiated in an update and a
// component added during a physics callback (and a fixed-step observer) pin the documented order of Engine::tick.
TEST(FrameOrder, TwoFramesWithFixedStepsAndDelayedDestroy) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Order");
    auto physics = std::make_unique<FakePhysics>(log);
    // Taken before the pointer is moved into the scene, which owns the hook from then on; the test
    // still needs it to set the callback and read the steps.
    FakePhysics& fake = *physics;
    scene.setPhysicsHook(std::move(physics));
    FakeRender render(log);
    engine.setRenderHook(&render);

    GameObject& a = scene.createObject("A");
    auto& ra = a.addComponent<Recorder>(log, "A");
    GameObject& b = scene.createObject("B");
    b.addComponent<Recorder>(log, "B");
    EXPECT_EQ(log, (CallLog{"A.awake", "A.enable", "B.awake", "B.enable"}));
    log.clear();

    ra.onStart = [](Recorder& r) { r.startRoutine(everyFrame(r)); };
    Template c{"C", [&](GameObject& root) { root.addComponent<Recorder>(log, "C"); }};
    ra.onUpdate = [&](Recorder& r) {
        // Without this guard each frame would make another C.
        if (Time::frameCount() != 1) return;
        scene.instantiate(c);
        // Called in frame 1 at time 0.04, so it falls due at 0.06, which is when frame 2 ends.
        scene.destroy(b, 0.02f);
    };
    // D joins during the first of frame 1's two steps. It wakes at once but has not started, so
    // the second step leaves it out.
    fake.onFirstEvents = [&] { a.addComponent<Recorder>(log, "D"); };
    scene.addFixedStepObserver([&] { log.push_back("observer"); });

    engine.tick(0.04f);                   // two fixed steps
    // Objects go in creation order and components in order within their object, so D on object A
    // runs before B though it was added later. C is made during the update pass: it wakes at once,
    // but its start and first update wait for frame 2.
    CallLog frame1{"A.start",  "B.start", //
                   "A.fixed",  "B.fixed", "physics.step", "physics.events", "D.awake",  "D.enable", //
                   "observer",                                                                      //
                   "A.fixed",  "B.fixed", "physics.step", "physics.events", "observer",             //
                   "D.start",                                                                       //
                   "A.update", "C.awake", "C.enable",     "D.update",       "B.update",             //
                   "A.late",   "D.late",  "B.late",                                                 //
                   "render"};
    EXPECT_EQ(log, frame1);
    log.clear();

    engine.tick(0.02f);       // one fixed step; B's destroy falls due at the end of this frame
    CallLog frame2{"C.start", //
                   "A.fixed",   "D.fixed",  "B.fixed",  "C.fixed",  "physics.step", "physics.events", //
                   "observer",                                                                        //
                   "A.update",  "D.update", "B.update", "C.update",                                   //
                   "A.routine",                                                                       //
                   "A.late",    "D.late",   "B.late",   "C.late",                                     //
                   "render",                                                                          //
                   "B.disable", "B.destroy"};
    EXPECT_EQ(log, frame2);
    // Each step gets the fixed 0.02, also in the first frame, which lasted 0.04.
    EXPECT_EQ(fake.steps, (std::vector<float>{0.02f, 0.02f, 0.02f}));
    EXPECT_EQ(scene.find("B"), nullptr);
    EXPECT_NE(scene.find("C"), nullptr);
}

TEST(FrameOrder, FixedStepsFollowAccumulatedTime) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Steps");
    scene.createObject("A").addComponent<Recorder>(log, "A");
    // Time left over carries into the next frame. The first two frames of 0.01 add up to one step;
    // 0.05 gives two and leaves 0.01, which with 0.03 makes 0.04 and two more steps.
    struct Case {
        float dt;
        int steps;
    } cases[] = {{0.01f, 0}, {0.01f, 1}, {0.05f, 2}, {0.03f, 2}, {0.0f, 0}, {0.02f, 1}};
    for (auto& c : cases) {
        log.clear();
        engine.tick(c.dt);
        EXPECT_EQ(std::count(log.begin(), log.end(), "A.fixed"), c.steps) << "dt " << c.dt;
    }
    // Inside a fixed step deltaTime is the fixed step.
    float seen = 0.0f;
    auto& r = *scene.find("A")->getComponent<Recorder>();
    r.onFixed = [&](Recorder&) { seen = Time::deltaTime(); };
    engine.tick(0.02f);
    EXPECT_FLOAT_EQ(seen, Time::fixedDeltaTime());
}

// 0.02 has no exact binary value, so over 30000 frames a rounding error that built up would show
// as a frame with no step or with two.
TEST(FrameOrder, FiftyFramesPerSecondGiveOneFixedStepEachForTenMinutes) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Steady");
    int fixed = 0;
    auto& r = scene.createObject("A").addComponent<Recorder>(log, "A");
    r.onFixed = [&](Recorder&) { ++fixed; };
    const int frames = 50 * 600;
    for (int i = 0; i < frames; ++i) {
        engine.tick(1.0f / 50.0f);
        // Keeps the log small over the long run; the count is held separately in fixed.
        if (log.size() > 64) log.clear();
    }
    EXPECT_EQ(fixed, frames);
}
