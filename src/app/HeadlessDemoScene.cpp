/*
 * Sets up three tagged drones that circle the origin and a controller that reports on them in the
 * debug log. Registration only hands buildDemo to the scene registry; the objects are created when
 * that builder is called. The drones move themselves in the fixed step, while the controller reads
 * input and reports in the per-frame update. The two sides share no pointers: the controller looks
 * the drones up by the tag "drone" for each report.
 */
#include "app/HeadlessDemoScene.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/Application.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"

namespace app {

namespace {

/// Flies a circle of `radius` around the origin at `speed` world units per second.
class DemoDrone : public engine::Component {
public:
    DemoDrone(float radius, float speed, float phaseDeg) : radius_(radius), speed_(speed), angle_(phaseDeg) {}

    void fixedUpdate() override {
        // speed / radius is in radians per second, so it is turned into degrees before it is added
        // to angle_. With radius 200 and speed 40 that is 0.2 rad/s, about 11.5 degrees a second
        // or a lap in 31.4 s. The radius must not be zero.
        angle_ += engine::kRadToDeg * speed_ / radius_ * engine::Time::deltaTime();
        float a = angle_ * engine::kDegToRad;
        // Angle 0 lies on +Z and 90 on +X; the height is carried over from the current position.
        engine::Vec3 p(radius_ * std::sin(a), transform().position().y, radius_ * std::cos(a));
        transform().setPosition(p);
        // Tangent of the circle, turning right: heading = angle + 90.
        transform().setEulerAngles({0.0f, angle_ + 90.0f, 0.0f});
    }

private:
    float radius_;
    float speed_;
    float angle_;
};

class DemoController : public engine::Component, public engine::MessageTarget {
public:
    void awake() override { scene().setController(this); }

    void start() override {
        engine::debugLog(fmt::format("HeadlessDemoScene started with {} drones",
                                     scene().findObjectsWithTag("drone").size()));
    }

    void update() override {
        for (const char* key : {"Space", "Escape", "Return", "Up", "Down", "Left", "Right"})
            if (engine::Input::getKeyDown(key)) engine::debugLog(fmt::format("key {}", key));
        for (const std::string& line : engine::Input::typedLines()) engine::debugLog("typed " + line);
        for (int i = 0; i < 4; ++i) {
            float v = engine::Input::axis(i);
            // An axis is logged only when it changes, and one resting at 0 from the start logs
            // nothing.
            if (v != axes_[i]) {
                axes_[i] = v;
                engine::debugLog(fmt::format("axis {} {:.2f}", i, v));
            }
        }
        // The small tolerance lets a clock that sums up to just under a whole second still count
        // as that second. Adding 1.0 instead of restarting from the current time keeps the reports
        // from drifting.
        if (engine::Time::time() + 1e-4 >= nextReport_) {
            nextReport_ += 1.0;
            report();
        }
    }

    void OnMessage(const std::string& msg) override {
        engine::debugLog("OnMessage " + msg);
        if (msg == "quit") engine::Application::quit();
    }

    void onDestroy() override {
        // Clears the scene's controller only if it is still this one, so a successor stays in
        // place.
        if (scene().controller() == this) scene().setController(nullptr);
    }

private:
    void report() {
        std::string line = fmt::format("t={:.0f} s", engine::Time::time());
        for (engine::GameObject* d : scene().findObjectsWithTag("drone")) {
            engine::Vec3 p = d->transform().position();
            line += fmt::format(" | {} at ({:.1f}, {:.1f}, {:.1f}) heading {:.0f}", d->name, p.x, p.y, p.z,
                                engine::wrapDegrees360(engine::headingDeg(d->transform().forward())));
        }
        engine::debugLog(line);
    }

    double nextReport_ = 1.0;
    float axes_[4] = {0, 0, 0, 0};
};

void buildDemo(engine::Scene& scene) {
    scene.createObject("DemoController").addComponent<DemoController>();
    engine::GameObject& field = scene.createObject("Airfield");
    field.tag = "building";
    const float radii[] = {200.0f, 350.0f, 500.0f};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& drone = scene.createObject(fmt::format("Drone{}", i + 1));
        drone.tag = "drone";
        // Only the height (100, 150, 200) lasts: the first fixed step sets x and z from the
        // drone's phase of 0, 120 or 240 degrees.
        drone.transform().setPosition({0.0f, 100.0f + 50.0f * static_cast<float>(i), radii[i]});
        drone.addComponent<DemoDrone>(radii[i], 40.0f, 120.0f * static_cast<float>(i));
    }
}

} // namespace

void registerHeadlessDemoScene() {
    engine::SceneRegistry::add("HeadlessDemoScene", buildDemo);
}

} // namespace app
