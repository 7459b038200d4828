/*
 * Checks the life of objects and components: waking, enabling, starting, the per-frame passes, and
 * destruction at the end of a frame. Most tests build a small scene, change it between ticks or
 * from inside a callback, and compare the calls logged by their components with an exact list.
 * Waking and enabling happen at the moment of the change, while starts and destroys wait for the
 * next tick to reach them. Several tests run a table of cases, some with a new engine for each
 * case and some letting each step build on the last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Recorder.hpp"
#include "engine/core/Time.hpp"

using namespace engine;
using enginetest::CallLog;
using enginetest::Recorder;
using enginetest::without;

TEST(Lifecycle, InactiveObjectsAreSkippedAndWakeWhenActivated) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Active");
    GameObject& parent = scene.createObject("Parent");
    // Hidden before the child exists, so the child's component is added to an object that is
    // inactive only through its parent.
    parent.setActive(false);
    GameObject& child = scene.createObject("Child", &parent.transform());
    child.addComponent<Recorder>(log, "C");
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    engine.tick(0.02f);
    EXPECT_TRUE(log.empty()); // no awake, no start, no update while inactive

    parent.setActive(true);
    // Both calls come from within setActive, before any tick; start waits for the next frame.
    EXPECT_EQ(log, (CallLog{"C.awake", "C.enable"}));
    log.clear();
    engine.tick(0.02f);
    EXPECT_EQ(log, (CallLog{"C.start", "C.fixed", "C.update", "C.late"}));

    log.clear();
    parent.setActive(false);
    engine.tick(0.02f);
    // A single disable, and none of the frame passes reach the child.
    EXPECT_EQ(log, (CallLog{"C.disable"}));

    // Re-parenting under an active root activates it again.
    log.clear();
    child.transform().setParent(nullptr);
    engine.tick(0.02f);
    // Only enable is repeated. Awake and start ran earlier and do not run a second time.
    EXPECT_EQ(log, (CallLog{"C.enable", "C.fixed", "C.update", "C.late"}));
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Enabled");
    GameObject& g = scene.createObject("G");
    auto& r = g.addComponent<Recorder>(log, "R");
    r.setEnabled(false);
    // Adding a component to an active object wakes and enables it on the spot, so disabling it
    // afterwards adds a third entry.
    EXPECT_EQ(log, (CallLog{"R.awake", "R.enable", "R.disable"}));
    log.clear();
    engine.tick(0.02f);
    engine.tick(0.02f);
    EXPECT_TRUE(log.empty());
    // Two whole frames have passed, yet start is still owed because the component was disabled
    // throughout.
    EXPECT_FALSE(r.started());
    r.setEnabled(true);
    engine.tick(0.02f);
    // The enable comes from setEnabled itself, the rest from the tick, with start ahead of the
    // first pass.
    EXPECT_EQ(log, (CallLog{"R.enable", "R.start", "R.fixed", "R.update", "R.late"}));
}

TEST(Lifecycle, ComponentsAddedDuringAFrameStartBeforeTheirFirstUpdate) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Added");
    GameObject& g = scene.createObject("G");
    auto& r = g.addComponent<Recorder>(log, "R");
    r.onUpdate = [&](Recorder&) {
        // Limited to frame 1, or each update would add one more component.
        if (Time::frameCount() == 1) g.addComponent<Recorder>(log, "New");
    };
    engine.tick(0.02f);
    engine.tick(0.02f);
    // Fixed steps are filtered out to leave the order of start, update and late. New wakes in the
    // middle of frame 1 and gets neither update nor late update until it has started in frame 2.
    EXPECT_EQ(without(log, "fixed"),
              (CallLog{"R.awake", "R.enable", // added before the first frame
                       "R.start", "R.update", "New.awake", "New.enable", "R.late", // frame 1: New not updated
                       "New.start", "R.update", "New.update", "R.late", "New.late"}));
}

TEST(Lifecycle, DestroyWithDelayAppliesAtTheEndOfTheDueFrame) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Destroy");
    GameObject& root = scene.createObject("Root");
    root.addComponent<Recorder>(log, "Root");
    GameObject& kid = scene.createObject("Kid", &root.transform());
    kid.addComponent<Recorder>(log, "Kid");
    // A Ref tests false once its object has been destroyed, so it can be checked where a plain
    // reference would dangle.
    Ref<GameObject> rootRef(root), kidRef(kid);

    engine.tick(0.02f);        // time 0.02
    scene.destroy(root, 0.1f); // due at 0.12
    // The pending mark is set at once, although the object lives on for several frames.
    EXPECT_TRUE(root.destroyPending());
    // Frames 2 to 5 end at times 0.04 to 0.10, all before the due time of 0.12.
    for (int frame = 2; frame <= 5; ++frame) {
        engine.tick(0.02f);
        EXPECT_TRUE(rootRef) << "frame " << frame;
    }
    log.clear();
    engine.tick(0.02f); // time 0.12: still updated in its last frame, removed at its end
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(kidRef);
    // The child goes with its parent, after it. Each component gets its disable and destroy
    // together, before the next component's turn.
    EXPECT_EQ(without(log, "fixed"), (CallLog{"Root.update", "Kid.update", "Root.late", "Kid.late",
                                              "Root.disable", "Root.destroy", "Kid.disable", "Kid.destroy"}));
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST(Lifecycle, SecondDestroyCanOnlyBringTheMomentForward) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Destroy");
    GameObject& g = scene.createObject("G");
    Ref<GameObject> ref(g);
    scene.destroy(g, 0.02f);
    // The later due time is ignored; the first, at 0.02, stands.
    scene.destroy(g, 5.0f);
    engine.tick(0.02f);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Destroy");
    GameObject& g = scene.createObject("G");
    auto& a = g.addComponent<Recorder>(log, "A");
    g.addComponent<Recorder>(log, "B");
    Ref<Recorder> refA(a);
    engine.tick(0.02f);
    // Without a delay the destroy still waits for the end of the next frame, so A gets one more
    // update and late update.
    scene.destroy(a);
    log.clear();
    engine.tick(0.02f);
    EXPECT_FALSE(refA);
    EXPECT_EQ(g.components().size(), 1u);
    EXPECT_EQ(without(log, "fixed"),
              (CallLog{"A.update", "B.update", "A.late", "B.late", "A.disable", "A.destroy"}));
}

TEST(Lifecycle, OnDestroyRunsOnceForAwokenComponentsWhenTheSceneEnds) {
    // Declared outside the block because the components write to it while the engine is being
    // destroyed.
    CallLog log;
    {
        Engine engine;
        Scene& scene = engine.loadEmptyScene("End");
        scene.createObject("Awake").addComponent<Recorder>(log, "A");
        GameObject& sleeping = scene.createObject("Sleeping");
        sleeping.setActive(false);
        // Added to an inactive object, so it never wakes and gets neither disable nor destroy when
        // the scene ends.
        sleeping.addComponent<Recorder>(log, "S");
        engine.tick(0.02f);
        log.clear();
    }
    EXPECT_EQ(log, (CallLog{"A.disable", "A.destroy"}));
}

TEST(Lifecycle, ComponentLookupsAcrossTheTree) {
    struct Marker : Component {
        int n;
        explicit Marker(int v) : n(v) {}
    };
    struct Other : Component {};
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Lookup");
    GameObject& root = scene.createObject("Root");
    GameObject& a = scene.createObject("A", &root.transform());
    GameObject& a1 = scene.createObject("A1", &a.transform());
    GameObject& b = scene.createObject("B", &root.transform());
    a1.addComponent<Marker>(1);
    b.addComponent<Marker>(2);
    root.addComponent<Other>();
    // A1 lies one level deeper than B but is found first: the search does not go level by level.
    EXPECT_EQ(root.getComponentInChildren<Marker>()->n, 1);
    auto all = root.getComponentsInChildren<Marker>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->n, 2);
    // The search climbs past A, which has no such component, up to the root.
    EXPECT_NE(a1.getComponentInParent<Other>(), nullptr);
    // Looks at the object itself only, not at its parents.
    EXPECT_EQ(a1.getComponent<Other>(), nullptr);
    a.setActive(false);
    // A1 is now inactive through its parent, so the search passes over it and finds B's marker.
    // Passing true below brings inactive objects back in.
    EXPECT_EQ(root.getComponentInChildren<Marker>()->n, 2);
    EXPECT_EQ(root.getComponentInChildren<Marker>(true)->n, 1);
    // The search over the whole scene leaves out inactive objects too, so only B's marker counts.
    EXPECT_EQ(scene.findObjectsOfType<Marker>().size(), 1u);
}

TEST(Lifecycle, DestroysChainedFromOnDestroyAndNeverAwokenObjects) {
    struct Chain : Component {
        GameObject* next = nullptr;
        CallLog* log;
        std::string id;
        Chain(CallLog& l, std::string i) : log(&l), id(std::move(i)) {}
        void onDestroy() override {
            log->push_back(id + ".destroy");
            // Asks for another destroy while the scene is already carrying destroys out. The
            // target must still exist at that point.
            if (next) scene().destroy(*next);
        }
    };
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Chain");
    GameObject& a = scene.createObject("A");
    GameObject& b = scene.createObject("B");
    GameObject& sleeping = scene.createObject("Sleeping");
    sleeping.setActive(false);
    sleeping.addComponent<Chain>(log, "S");
    // The link must be set before the tick, since A's onDestroy reads it then.
    a.addComponent<Chain>(log, "A").next = &b;
    b.addComponent<Chain>(log, "B");
    Ref<GameObject> refB(b), refS(sleeping);
    scene.destroy(a);
    scene.destroy(sleeping);
    engine.tick(0.02f);
    // B's destroy, asked for during A's onDestroy, still happens in the same frame; the sleeping
    // object never woke, so it gets no onDestroy.
    EXPECT_EQ(log, (CallLog{"A.destroy", "B.destroy"}));
    EXPECT_FALSE(refB);
    // No onDestroy for the sleeping object, but it is removed all the same.
    EXPECT_FALSE(refS);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST(Lifecycle, ChildWithItsOwnLaterDestroyGoesWithItsParent) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Tree");
    GameObject& parent = scene.createObject("Parent");
    GameObject& child = scene.createObject("Child", &parent.transform());
    child.addComponent<Recorder>(log, "C");
    Ref<GameObject> childRef(child);
    // The child's own destroy is still waiting when the parent takes it along at 0.02.
    scene.destroy(child, 10.0f);
    scene.destroy(parent, 0.02f);
    engine.tick(0.02f);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(log.back(), "C.destroy");
    // The child must be destroyed once only, though it was due both by itself and through its
    // parent.
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.destroy"), 1);
}

TEST(Lifecycle, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    // Throws two different exception types, both derived from std::exception, so the log can quote
    // their text.
    struct Faulty : Component {
        void start() override { throw std::runtime_error("no map"); }
        void update() override { throw std::out_of_range("index 7"); }
    };
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Faults");
    scene.createObject("Broken").addComponent<Faulty>();
    scene.createObject("Fine").addComponent<Recorder>(log, "F");
    // Has to exist before the ticks whose messages it is to catch.
    engine::LogCapture capture;
    engine.tick(0.02f);
    engine.tick(0.02f);
    EXPECT_TRUE(capture.contains("Broken.start failed: no map"));
    // One message per frame: a throwing update is called again in the next frame, and a failed
    // start does not stop the updates.
    EXPECT_EQ(capture.count("Broken.update failed: index 7"), 2);
    // Fine was created after Broken, so its update comes later in the same pass and must survive
    // the exception.
    EXPECT_EQ(std::count(log.begin(), log.end(), "F.update"), 2);
}

TEST(Lifecycle, StartsFollowCreationOrderWhateverOrderTheComponentsWoke) {
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Order");
    GameObject& first = scene.createObject("First");
    first.setActive(false);
    first.addComponent<Recorder>(log, "First");
    GameObject& second = scene.createObject("Second");
    second.addComponent<Recorder>(log, "Second");
    GameObject& third = scene.createObject("Third");
    auto& late = third.addComponent<Recorder>(log, "ThirdA");
    late.setEnabled(false);
    third.addComponent<Recorder>(log, "ThirdB");
    // Woken and enabled last, yet created first: both start in creation order.
    late.setEnabled(true);
    first.setActive(true);
    // The last component to be created, but it sits on the second object.
    second.addComponent<Recorder>(log, "SecondLater");
    log.clear();
    engine.tick(0.02f);
    // Order goes by object first and by component within the object second, so SecondLater starts
    // before both components of the third object.
    EXPECT_EQ(without(without(without(log, "fixed"), "update"), "late"),
              (CallLog{"First.start", "Second.start", "SecondLater.start", "ThirdA.start", "ThirdB.start"}));
}

TEST(Lifecycle, AComponentThatWasNotReadyStartsWhenItBecomesReady) {
    const struct {
        const char* what;
        // hold makes the component unready, release makes it ready again. Each row does so by a
        // different route, and the checks are the same for all.
        std::function<void(GameObject&parent, GameObject&object, Recorder&r)> hold, release;
    } cases[] = {
        {"component disabled", [](GameObject&, GameObject&, Recorder& r) { r.setEnabled(false); },
         [](GameObject&, GameObject&, Recorder& r) { r.setEnabled(true); }},
        {"object hidden", [](GameObject&, GameObject& o, Recorder&) { o.setActive(false); },
         [](GameObject&, GameObject& o, Recorder&) { o.setActive(true); }},
        {"parent hidden", [](GameObject& p, GameObject&, Recorder&) { p.setActive(false); },
         [](GameObject& p, GameObject&, Recorder&) { p.setActive(true); }},
        {"moved out from under a hidden parent",
         [](GameObject& p, GameObject&, Recorder&) { p.setActive(false); },
         [](GameObject&, GameObject& o, Recorder&) { o.transform().setParent(nullptr); }},
    };
    for (const auto& c : cases) {
        CallLog log;
        Engine engine;
        Scene& scene = engine.loadEmptyScene("Ready");
        GameObject& parent = scene.createObject("Parent");
        GameObject& object = scene.createObject("Object", &parent.transform());
        auto& r = object.addComponent<Recorder>(log, "R");
        c.hold(parent, object, r);
        // Several frames pass so that a start still owed has to outlast more than one tick.
        for (int i = 0; i < 3; ++i) engine.tick(0.02f);
        EXPECT_FALSE(r.started()) << c.what;
        c.release(parent, object, r);
        log.clear();
        engine.tick(0.02f);
        // The log is cleared after release, so this is the first ready frame: start comes first,
        // followed by the normal passes.
        EXPECT_EQ(without(without(log, "fixed"), "enable"), (CallLog{"R.start", "R.update", "R.late"}))
            << c.what;
        // Hidden and shown again after starting: no second start.
        c.hold(parent, object, r);
        // In the last row this round changes nothing: the object is already a root and its old
        // parent is still hidden. The expected frame is the same.
        c.release(parent, object, r);
        log.clear();
        engine.tick(0.02f);
        EXPECT_EQ(without(without(without(log, "fixed"), "enable"), "disable"),
                  (CallLog{"R.update", "R.late"}))
            << c.what;
    }
}

TEST(Lifecycle, AComponentDestroyedBeforeItsFirstFrameNeverStarts) {
    const struct {
        const char* what;
        bool wholeObject;
    } cases[] = {{"component", false}, {"object", true}};
    for (const auto& c : cases) {
        CallLog log;
        Engine engine;
        Scene& scene = engine.loadEmptyScene("Gone");
        GameObject& host = scene.createObject("Host");
        auto& spawner = host.addComponent<Recorder>(log, "Spawner");
        // Creating and destroying inside an update puts the new components among the waiting
        // starts and removes them before frame 2 would start them.
        spawner.onUpdate = [&](Recorder&) {
            if (Time::frameCount() != 1) return;
            GameObject& made = scene.createObject("Made");
            auto& fresh = made.addComponent<Recorder>(log, "Fresh");
            // A neighbour that lives on keeps the list of waiting starts busy.
            made.addComponent<Recorder>(log, "Kept");
            if (c.wholeObject)
                scene.destroy(made);
            else
                scene.destroy(fresh);
        };
        engine.tick(0.02f);
        engine.tick(0.02f);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Fresh.start"), 0) << c.what;
        // Kept starts in frame 2 if only its neighbour was destroyed; if the whole object went, it
        // goes too and never starts.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Kept.start"), c.wholeObject ? 0 : 1) << c.what;
    }
}

TEST(Lifecycle, ActiveInHierarchyFollowsEveryChangeAlongTheChain) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Chain");
    GameObject& a = scene.createObject("A");
    GameObject& b = scene.createObject("B", &a.transform());
    GameObject& c = scene.createObject("C", &b.transform());
    GameObject& d = scene.createObject("D", &c.transform());
    GameObject& other = scene.createObject("Other");
    GameObject* all[] = {&a, &b, &c, &d, &other};
    // Works out the expected answer the slow way: an object counts as active if it and each of its
    // ancestors are active themselves.
    auto walked = [](const GameObject& g) {
        for (const Transform* t = &g.transform(); t; t = t->parent())
            if (!t->gameObject().activeSelf()) return false;
        return true;
    };
    const struct {
        const char* step;
        // The steps build on each other, so their order matters. When the root is shown in the
        // third step, B is still hidden and keeps C and D inactive.
        std::function<void()> act;
    } steps[] = {
        {"root hidden", [&] { a.setActive(false); }},
        {"middle hidden under a hidden root", [&] { b.setActive(false); }},
        {"root shown, middle still hidden", [&] { a.setActive(true); }},
        {"leaf moved under a shown object", [&] { d.transform().setParent(&other.transform()); }},
        {"shown object hidden", [&] { other.setActive(false); }},
        {"leaf moved back under the hidden middle", [&] { d.transform().setParent(&c.transform()); }},
        {"middle shown", [&] { b.setActive(true); }},
        {"branch moved under the hidden object", [&] { b.transform().setParent(&other.transform()); }},
        {"branch made a root", [&] { b.transform().setParent(nullptr); }},
    };
    for (const auto& s : steps) {
        s.act();
        // All five objects are checked after each step, so a change that leaks into an unrelated
        // branch shows up as well.
        for (GameObject* g : all) {
            EXPECT_EQ(g->activeInHierarchy(), walked(*g)) << s.step << ": " << g->name;
        }
    }
}

TEST(Lifecycle, ComponentsWithoutFrameHooksNeverHideTheirNeighbours) {
    struct Plain : Component {};
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Plain");
    GameObject& g = scene.createObject("G");
    // Two components without hooks come first, so the hooked ones that follow are not at the front
    // of the object's list.
    g.addComponent<Plain>();
    g.addComponent<Plain>();
    for (int i = 0; i < 3; ++i) engine.tick(0.02f);
    const struct {
        const char* step;
        std::function<void()> act;
        // What one ordinary frame logs once the step has settled.
        CallLog perFrame;
    } steps[] = {
        {"a hooked component joins objects of plain ones",
         [&] { g.addComponent<Recorder>(log, "A"); },
         {"A.fixed", "A.update", "A.late"}},
        {"a second one joins",
         [&] { g.addComponent<Recorder>(log, "B"); },
         {"A.fixed", "B.fixed", "A.update", "B.update", "A.late", "B.late"}},
        {"the first is destroyed",
         [&] {
             // Finds the first recorder on the object, which is A here. In the next step A is
             // gone, so the same call finds B.
             scene.destroy(*g.getComponent<Recorder>());
             // The destroy takes effect at the end of this tick.
             engine.tick(0.02f);
         },
         {"B.fixed", "B.update", "B.late"}},
        {"the second is destroyed",
         [&] {
             // Leaves the object with no hooked component, so an ordinary frame must log nothing.
             scene.destroy(*g.getComponent<Recorder>());
             engine.tick(0.02f);
         },
         {}},
        {"a new one after all hooked ones went",
         [&] { g.addComponent<Recorder>(log, "C"); },
         {"C.fixed", "C.update", "C.late"}},
        {"a plain one is destroyed",
         [&] {
             // Removing a component that has no hooks must leave C's calls as they were.
             scene.destroy(*g.getComponent<Plain>());
             engine.tick(0.02f);
         },
         {"C.fixed", "C.update", "C.late"}},
    };
    for (const auto& s : steps) {
        s.act();
        engine.tick(0.02f); // the newcomers start here
        // Drops the starts and the last calls of destroyed components, leaving one plain frame to
        // compare.
        log.clear();
        engine.tick(0.02f);
        EXPECT_EQ(log, s.perFrame) << s.step;
    }
}

TEST(Lifecycle, DelayedDestroysEachApplyInTheirOwnFrame) {
    // Frame n ends at time 0.02 n; each object is destroyed during frame 1 with its delay.
    const struct {
        const char* name;
        float delay;
        // The frame at whose end the object goes. Frame 1 runs at time 0.02, so a delay of 0.1 is
        // due at 0.12, the end of frame 6, and 0.2 at 0.22, the end of frame 11.
        int lastFrame;
    } cases[] = {{"Late", 0.2f, 11}, {"Soon", 0.04f, 3}, {"Now", 0.0f, 1}, {"Middle", 0.1f, 6}};
    CallLog log;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Delays");
    std::vector<Ref<GameObject>> refs;
    // Filled in the order of the table, so refs[i] belongs to cases[i].
    for (const auto& c : cases) refs.emplace_back(scene.createObject(c.name));
    GameObject& trigger = scene.createObject("Trigger");
    auto& r = trigger.addComponent<Recorder>(log, "T");
    r.onUpdate = [&](Recorder&) {
        // Runs in frame 1 only; later some of the refs would no longer have an object to pass on.
        if (Time::frameCount() != 1) return;
        // The requests are made in table order, with the longest delay first, so the order of
        // asking differs from the order in which they fall due.
        for (std::size_t i = 0; i < refs.size(); ++i) scene.destroy(*refs[i], cases[i].delay);
    };
    for (int frame = 1; frame <= 12; ++frame) {
        engine.tick(0.02f);
        for (std::size_t i = 0; i < refs.size(); ++i)
            EXPECT_EQ(static_cast<bool>(refs[i]), frame < cases[i].lastFrame)
                << cases[i].name << " after frame " << frame;
    }
}

TEST(Lifecycle, HooksOverriddenThroughABaseOrPrivatelyStillRun) {
    struct Logging : Component {
        // Filled in after the component has been added. That is early enough, because update is
        // not called before the next tick.
        CallLog* log = nullptr;
        void update() override { log->push_back("update"); }
    };
    // Its update is Logging's: the passes must not take it for Component's.
    struct FromBase : Logging {};
    struct PrivateLate : Component {
        CallLog* log = nullptr;

    private:
        // Access is checked against the type used in the call, so a virtual call through Component
        // reaches this private override.
        void lateUpdate() override { log->push_back("late"); }
    };
    struct PrivateFixed : Component {
        CallLog* log = nullptr;

    private:
        void fixedUpdate() override { log->push_back("fixed"); }
    };
    const struct {
        const char* kind;
        std::function<void(GameObject&, CallLog&)> add;
        CallLog perFrame;
    } cases[] = {
        {"update inherited from a base",
         [](GameObject& g, CallLog& l) { g.addComponent<FromBase>().log = &l; },
         {"update"}},
        {"private lateUpdate",
         [](GameObject& g, CallLog& l) { g.addComponent<PrivateLate>().log = &l; },
         {"late"}},
        {"private fixedUpdate",
         [](GameObject& g, CallLog& l) { g.addComponent<PrivateFixed>().log = &l; },
         {"fixed"}},
    };
    for (const auto& c : cases) {
        // An inactive start has the component join the passes at activation, not when it is added,
        // so both ways in are covered.
        for (bool startInactive : {false, true}) {
            CallLog log;
            Engine engine;
            Scene& scene = engine.loadEmptyScene("Hooks");
            GameObject& g = scene.createObject("G");
            if (startInactive) g.setActive(false);
            c.add(g, log);
            engine.tick(0.02f);
            if (startInactive) {
                EXPECT_EQ(log, CallLog{}) << c.kind << " while inactive";
                g.setActive(true);
                // The frame with the start; the log is cleared after it so that only a plain frame
                // is compared.
                engine.tick(0.02f);
            }
            log.clear();
            engine.tick(0.02f);
            EXPECT_EQ(log, c.perFrame) << c.kind << (startInactive ? " after activation" : "");
        }
    }
}

TEST(Lifecycle, DestroysAskedForDuringOnDestroyKeepCreationOrderWithinARound) {
    struct Chain : Component {
        // Objects to destroy from onDestroy, in this order.
        std::vector<GameObject*> next;
        CallLog* log;
        std::string id;
        Chain(CallLog& l, std::string i) : log(&l), id(std::move(i)) {}
        void onDestroy() override {
            log->push_back(id + ".destroy");
            for (GameObject* g : next) scene().destroy(*g);
        }
    };
    // Objects P, Q, R, S in creation order; `due` are destroyed before the frame, `chain` names
    // what each one's onDestroy destroys. A destroy of a later object joins the running round, one
    // of an earlier object waits for the next round of the same frame.
    const struct {
        const char* name;
        // Each letter names one object, and the destroys are asked for in the order of the
        // letters.
        std::string due;
        std::vector<std::pair<char, std::string>> chain;
        // Take the row with both ways. R asks for S and P: S was created after R and joins the
        // running round, while P came earlier and waits for the next. There P asks for Q, which is
        // later than P and joins that round, giving R, S, P, Q.
        CallLog expected;
    } cases[] = {
        {"later object in the same round", "PR", {{'P', "Q"}}, {"P.destroy", "Q.destroy", "R.destroy"}},
        {"earlier object in the next round", "QR", {{'Q', "P"}}, {"Q.destroy", "R.destroy", "P.destroy"}},
        {"both ways", "R", {{'R', "SP"}, {'P', "Q"}}, {"R.destroy", "S.destroy", "P.destroy", "Q.destroy"}},
        {"one asked for twice", "PQ", {{'P', "S"}, {'Q', "S"}}, {"P.destroy", "Q.destroy", "S.destroy"}},
    };
    for (const auto& c : cases) {
        CallLog log;
        Engine engine;
        Scene& scene = engine.loadEmptyScene("Rounds");
        std::map<char, GameObject*> objects;
        std::map<char, Chain*> chains;
        for (char id : std::string("PQRS")) {
            // Created in the order P, Q, R, S, which is the order the rounds follow.
            objects[id] = &scene.createObject(std::string(1, id));
            chains[id] = &objects[id]->addComponent<Chain>(log, std::string(1, id));
        }
        for (const auto& [from, targets] : c.chain)
            for (char t : targets) chains[from]->next.push_back(objects[t]);
        for (char id : c.due) scene.destroy(*objects[id]);
        engine.tick(0.02f);
        EXPECT_EQ(log, c.expected) << c.name;
        // Each object destroyed logs once, so four minus the logged entries must remain, also
        // where one was asked for twice.
        EXPECT_EQ(scene.objectCount(), 4u - c.expected.size()) << c.name;
    }
}

TEST(Lifecycle, ASleepingHookIsLeftOutUntilWokenAndAWakeDuringItsPassKeepsCreationOrder) {
    // Objects in creation order: Early (wakes others from its hooks), Sleeper, Late (also wakes).
    struct Sleeper : Component {
        CallLog* log = nullptr;
        void update() override { log->push_back("S.update"); }
        // Only the update hook is put to sleep, so this one must go on being called in each case.
        void lateUpdate() override { log->push_back("S.late"); }
    };
    struct Waker : Component {
        CallLog* log = nullptr;
        std::string id;
        Sleeper* target = nullptr;
        bool wakeInFixed = false, wakeInUpdate = false, sleepInUpdate = false;
        void fixedUpdate() override {
            // Fixed steps come before the update pass of the same frame, so the sleeper is awake
            // when that pass reaches it.
            if (wakeInFixed) target->wakeFrameHook(FrameHook::Update);
        }
        void update() override {
            log->push_back(id + ".update");
            if (wakeInUpdate) target->wakeFrameHook(FrameHook::Update);
            // Comes after the wake, so with both flags set the sleeper ends up asleep again before
            // the pass gets to it.
            if (sleepInUpdate) target->sleepFrameHook(FrameHook::Update);
        }
    };
    const struct {
        const char* name;
        const char* waker; // "E" or "L"
        // These are copied into the waker's three flags just before the measured frame.
        bool inFixed, inUpdate, sleepAgain;
        CallLog frame;
    } cases[] = {
        {"asleep and nobody wakes it", "E", false, false, false, {"E.update", "L.update", "S.late"}},
        {"woken in update by an earlier object: called in the same pass",
         "E",
         false,
         true,
         false,
         {"E.update", "S.update", "L.update", "S.late"}},
        {"woken in update by a later object: the pass has gone by",
         "L",
         false,
         true,
         false,
         {"E.update", "L.update", "S.late"}},
        {"woken in a fixed step: the frame's update pass calls it",
         "L",
         true,
         false,
         false,
         {"E.update", "S.update", "L.update", "S.late"}},
        {"woken and put back to sleep in the same call",
         "E",
         false,
         true,
         true,
         {"E.update", "L.update", "S.late"}},
    };
    for (const auto& c : cases) {
        CallLog log;
        Engine engine;
        Scene& scene = engine.loadEmptyScene("Sleep");
        auto& early = scene.createObject("E").addComponent<Waker>();
        auto& sleeper = scene.createObject("S").addComponent<Sleeper>();
        auto& late = scene.createObject("L").addComponent<Waker>();
        // The hooks use these pointers without a check, so they must be set before the first tick.
        early.log = late.log = sleeper.log = &log;
        early.id = "E";
        late.id = "L";
        early.target = late.target = &sleeper;
        engine.tick(0.02f);
        // Done after a normal frame, so the sleeper has started and has been part of the update
        // pass before it is left out.
        sleeper.sleepFrameHook(Component::FrameHook::Update);
        engine.tick(0.02f); // a frame in which it is asleep and the list lets go of it
        // Which of the two wakes it decides the outcome: the early one acts before the pass
        // reaches the sleeper, the late one after.
        Waker& waker = std::string(c.waker) == "E" ? early : late;
        waker.wakeInFixed = c.inFixed;
        waker.wakeInUpdate = c.inUpdate;
        waker.sleepInUpdate = c.sleepAgain;
        log.clear();
        // A frame of 0.02 s holds one fixed step, which the case that wakes in fixedUpdate depends
        // on.
        engine.tick(0.02f);
        EXPECT_EQ(log, c.frame) << c.name;
        // Still asleep if nobody woke it or if it was put back. Woken by the later object it
        // counts as awake here, though its update was not called in this frame.
        EXPECT_EQ(sleeper.frameHookAsleep(Component::FrameHook::Update),
                  !(c.inFixed || c.inUpdate) || c.sleepAgain)
            << c.name;
    }
}
