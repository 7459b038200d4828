/*
 * Checks a scene's object lookup, its lifecycle order and its services. Small components append a
 * line for each callback to a vector owned by the test, and the tests compare that vector with the
 * expected order. They hold a plain pointer to it, so the vector has to live until the last
 * component or service that writes to it has ended. Ticks drive start, update and delayed
 * destruction, while awake runs during creation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"

using namespace engine;

namespace {

struct Probe : Component {
    std::vector<std::string>* out;
    std::string id;
    Probe(std::vector<std::string>& o, std::string i) : out(&o), id(std::move(i)) {}
    void awake() override { out->push_back(id + ".awake"); }
    void start() override { out->push_back(id + ".start"); }
    void update() override { out->push_back(id + ".update"); }
    void onDestroy() override { out->push_back(id + ".destroy"); }
};

} // namespace

TEST(Scene, CreateFindAndTags) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Test");
    GameObject& root = scene.createObject("Root");
    GameObject& a = scene.createObject("A", &root.transform());
    GameObject& b = scene.createObject("B", &a.transform());
    b.tag = "aircraft";
    GameObject& b2 = scene.createObject("B", &root.transform());
    EXPECT_EQ(root.findChild("B"), &b); // depth-first: A's subtree before the second child
    EXPECT_EQ(a.findChild("B"), &b);
    // findChild searches below the object and does not match the object itself.
    EXPECT_EQ(root.findChild("Root"), nullptr);
    EXPECT_EQ(scene.find("A"), &a);
    EXPECT_EQ(scene.find("Root/A/B"), &b);
    // A path is followed one child at a time, so this finds the root's own B and not the one under
    // A.
    EXPECT_EQ(scene.find("Root/B"), &b2);
    EXPECT_EQ(scene.find("Nope"), nullptr);
    EXPECT_EQ(scene.findWithTag("aircraft"), &b);
    EXPECT_EQ(scene.findObjectsWithTag("aircraft").size(), 1u);
}

TEST(Scene, InstantiateAwakesAfterTheWholeTreeAndDestroysLater) {
    Engine engine;
    Scene& scene = engine.loadEmptyScene("Test");
    std::vector<std::string> log;
    Template tmpl{"Plane", [&](GameObject& root) {
                      root.addComponent<Probe>(log, "root");
                      EXPECT_TRUE(log.empty()); // awake waits for the build to end
                      scene.createObject("Wing", &root.transform()).addComponent<Probe>(log, "wing");
                  }};
    GameObject& plane = scene.instantiate(tmpl, {1, 2, 3}, eulerToQuat({0, 90, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"root.awake", "wing.awake"}));
    EXPECT_EQ(plane.name, "Plane");
    EXPECT_NEAR(plane.transform().position().x, 1.0f, 1e-5f);
    // A yaw of 90 degrees turns forward from +z to +x.
    EXPECT_NEAR(plane.transform().forward().x, 1.0f, 1e-5f);
    // The Ref can be asked whether the object still exists, which the plain reference cannot tell
    // once the plane is destroyed.
    Ref<GameObject> ref(plane);
    log.clear();
    engine.tick(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"root.start", "wing.start", "root.update", "wing.update"}));
    // With ticks of 0.02 s the delay of 0.05 s has not run out after two (0.04 s) but has after
    // the third (0.06 s).
    scene.destroy(plane, 0.05f);
    log.clear();
    engine.tick(0.02f);
    engine.tick(0.02f);
    EXPECT_TRUE(ref);
    engine.tick(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.back(), "wing.destroy");
}

namespace {
struct DrawList : SceneService {
    std::vector<std::string>* log;
    Scene* scene;
    std::vector<std::string> items;
    explicit DrawList(Scene& s) : scene(&s) {}
    ~DrawList() override {
        if (log) log->push_back("service deleted");
    }
};

struct Drawn : Component {
    std::vector<std::string>* log;
    explicit Drawn(std::vector<std::string>& l) : log(&l) {}
    // service() creates the list on first use, so object One brings it into being and Two finds
    // the same one.
    void awake() override { scene().service<DrawList>().items.push_back(gameObject().name); }
    void onDestroy() override {
        // Services still exist while objects end.
        log->push_back("object ends, service " +
                       std::string(scene().findService<DrawList>() ? "present" : "gone"));
    }
};
} // namespace

TEST(Scene, ServicesAreCreatedOnceAndOutliveTheObjects) {
    std::vector<std::string> log;
    {
        // The engine lives in an inner block so that its teardown writes to the log while the log
        // still exists and can be checked afterwards.
        Engine engine;
        Scene& scene = engine.loadEmptyScene("Services");
        // findService just looks; unlike service() it creates nothing, which keeps this null.
        EXPECT_EQ(scene.findService<DrawList>(), nullptr);
        scene.createObject("One").addComponent<Drawn>(log);
        scene.createObject("Two").addComponent<Drawn>(log);
        DrawList& list = scene.service<DrawList>();
        list.log = &log;
        EXPECT_EQ(list.scene, &scene);
        // Both names are present without a tick, because awake runs as soon as the component is
        // added outside a template.
        EXPECT_EQ(list.items, (std::vector<std::string>{"One", "Two"}));
        EXPECT_EQ(&scene.service<DrawList>(), &list);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"object ends, service present", "object ends, service present",
                                             "service deleted"}));
}
