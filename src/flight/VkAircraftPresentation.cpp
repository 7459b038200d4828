/*
 * Turns the aircraft's flight state into what is seen and heard: scale, engine and overspeed
 * sound, level of detail, propeller, control surfaces and name tag. Results are stored in the
 * aircraft and its objects. The distance and scale step writes the camera distance that the later
 * update uses to choose detail and tag, so it should run first or that update works with an old
 * distance. The camera is found through a handle cached in the aircraft.
 */
#include "flight/VkAircraftPresentation.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkMainCamera.hpp"
#include "session/VkPlayerSettings.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

/// The name tag's letters are a tenth of a world unit per font size step, as the tag object is
/// authored; the font size itself comes from the aircraft's curve.
constexpr float TAG_CHARACTER_SCALE = 0.1f;

// Leaves an object alone if it already has the wanted state, and accepts a missing one, so callers
// need not check either.
void show(engine::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

// Scaled by the frame time, so the speed does not depend on the frame rate: 5000 degrees per
// second over 0.02 seconds is a turn of 100 degrees.
void spin(engine::GameObject* o, float degreesPerSecond) {
    if (!o) return;
    engine::Transform& t = o->transform();
    t.setLocalRotation(t.localRotation() * engine::angleAxis(-degreesPerSecond * engine::Time::deltaTime(),
                                                             engine::Vec3(0, 0, 1)));
}

void setLocalEuler(engine::GameObject* o, engine::Vec3 euler) {
    if (o) o->transform().setLocalEulerAngles(euler);
}

engine::TextLabel* tagLabel(engine::GameObject& holder) {
    if (auto* label = holder.getComponent<engine::TextLabel>()) return label;
    return holder.getComponentInChildren<engine::TextLabel>(true);
}

// Searches again when the cached handle no longer yields an object. The result can still be null,
// so callers must check it.
engine::GameObject* mainCamera(VkAircraft& a) {
    if (engine::GameObject* camera = a.mainCamera.get()) return camera;
    a.mainCamera = vkMainCamera(a.scene());
    return a.mainCamera.get();
}

// The cast cuts off the fraction: 249.9 becomes "249".
std::string integerText(float v) {
    return std::to_string(static_cast<long long>(v));
}

} // namespace

void VkAircraftPresentation::distanceAndScale(VkAircraft& a) {
    // Without a camera the previous distance stays in place.
    if (engine::GameObject* camera = mainCamera(a))
        a.cameraDistance = glm::distance(camera->transform().position(), a.transform().position());
    // The player's own aircraft and display models keep their scale; others are resized by
    // distance and by the setting for the current view.
    if (!a.staticDisplay && !a.isOwnAircraft() && a.graphicsScale) {
        const float setting = mainCameraMode == VIEW_PADLOCK ? VkPlayerSettings::cameraPadlockScale
                                                             : VkPlayerSettings::cameraScale;
        const float s = a.vkInterpolatorCameraDistScale.calculate(a.cameraDistance) * setting;
        a.graphicsScale->transform().setLocalScale(engine::Vec3(s));
        a.lastscale = s;
    }
    if (a.isOwnAircraft() && a.overspeedAudioSource && a.vkAircraftModel)
        a.overspeedAudioSource->setVolume(
            a.vkAircraftModel->vkInterpolatorOverSpeedVolume.calculate(a.speed));
}

void VkAircraftPresentation::engineSound(VkAircraft& a, float throttle) {
    if (!a.engineAudioSource || !a.vkAircraftModel) return;
    if (!a.vkAircraftModel->engineStarted) {
        // The source is muted, not stopped, so a restarted engine just needs its volume back.
        a.engineAudioSource->setVolume(0.0f);
        return;
    }
    a.engineAudioSource->setPitch(a.engineAudioInterpolator.calculate(throttle));
    float volume = 1.0f;
    if (a.isOwnAircraft()) volume = 0.5f;
    // Later choices override earlier ones: hangar mode beats the own-aircraft volume, and the
    // missed beat below beats both.
    if (a.hangarSoundMode) volume = 0.2f;
    // An idling engine in a glide misses a beat now and then.
    if (throttle > 0.0f && throttle < 0.3f && a.speed > 45.0f && a.oscillate(a.timer, 10.0f, 1.0f) < -0.8f)
        volume = 0.15f;
    a.engineAudioSource->setVolume(volume);
}

std::string VkAircraftPresentation::tagText(const VkAircraft& a, float distance) {
    std::string name = a.vkName;
    constexpr std::string_view AI_PREFIX = "SYSTEM.";
    // Searching backwards from position 0 matches at the very start alone, so the same letters
    // later in a name stay.
    if (name.rfind(AI_PREFIX, 0) == 0) name.erase(0, AI_PREFIX.size());
    if (distance < 150.0f) return name;
    // A pilot "Ace" with aircraft tag "X" and squadron "Y" reads "X [Y] Ace 200" at 200 units, and
    // just "BOGIE 300" at 300.
    if (distance < 250.0f) {
        std::string s = a.aircraftTag + " ";
        if (!a.vkSquadronTag.empty()) s += "[" + a.vkSquadronTag + "] ";
        return s + name + " " + integerText(distance);
    }
    return "BOGIE " + integerText(distance);
}

void VkAircraftPresentation::afterUpdate(VkAircraft& a) {
    // Without a window the levels of detail still switch (cheap, and what a camera test sees), but
    // nothing is turned, spun or labelled for a picture that is never drawn.
    const bool drawn = !engine::Application::headless();
    const float d = a.cameraDistance;
    const bool own = a.isOwnAircraft();
    const bool engineOn = a.vkAircraftModel && a.vkAircraftModel->engineStarted;
    const float s = a.propInterpolator.calculate(a.throttleInput);
    if (d < 150.0f) {
        show(a.Lod1, true);
        show(a.Lod2, false);
        show(a.Lod3, false);
        const bool inside = mainCameraMode == VIEW_COCKPIT || mainCameraMode == VIEW_PADLOCK;
        if (own && inside) {
            show(a.g_body, false);
            show(a.g_cockpit, true);
            show(a.g_pilot, false);
            // Must follow the call above that shows this level, or the aircraft would block the
            // view when looking out.
            if (mainCameraMode == VIEW_PADLOCK && padlockLooksOut) show(a.Lod1, false);
        } else if (own) {
            show(a.g_body, true);
            show(a.g_cockpit, false);
            show(a.g_pilot, true);
        } else {
            show(a.g_body, true);
            show(a.g_cockpit, false);
        }
        if (engineOn) {
            // Below 5000 the separate blades are shown and turned; from there on the disc takes
            // their place.
            const bool blade = s < 5000.0f;
            show(a.g_prop, blade);
            show(a.g_disc, !blade);
            if (drawn) spin(blade ? a.g_prop : a.g_disc, s);
        } else {
            show(a.g_prop, true);
            show(a.g_disc, false);
        }
        // Also skips the name tag, which needs a picture as well.
        if (!drawn) return;
        float elevator = a.elevatorInput, aileron = a.aileronInput, rudder = a.finalRudderInput;
        // A display model gets fixed deflections in place of pilot input.
        if (a.staticDisplay) {
            elevator = 1.0f;
            aileron = 0.15f;
            rudder = 0.2f;
        }
        // The elevator alone is limited to 20 degrees either way; rudder and aileron take the
        // curve's value as it is.
        const float e = std::clamp(a.controlInterpolator.calculate(elevator), -20.0f, 20.0f);
        const float r = a.controlInterpolator.calculate(rudder);
        const float ai = a.controlInterpolator.calculate(aileron);
        setLocalEuler(a.ElevatorPivot, engine::Vec3(-e, 0, 0));
        // The deflection is applied to the stored original angles, not the current ones, so it
        // does not build up from call to call.
        setLocalEuler(a.RudderPivot, a.RudderPivotOrig - engine::Vec3(0, r, 0));
        setLocalEuler(a.UpAileronPivot, a.UpAileronPivotOrig - engine::Vec3(ai, 0, 0));
        setLocalEuler(a.LpAileronPivot, a.LpAileronPivotOrig - engine::Vec3(ai, 0, 0));
        // These two pivots add the angle that the two above subtract, so the pairs deflect in
        // opposite directions.
        setLocalEuler(a.UsAileronPivot, a.UsAileronPivotOrig + engine::Vec3(ai, 0, 0));
        setLocalEuler(a.LsAileronPivot, a.LsAileronPivotOrig + engine::Vec3(ai, 0, 0));
    } else if (d < 250.0f) {
        show(a.Lod1, false);
        show(a.Lod2, true);
        show(a.Lod3, false);
        show(a.g_disc, false);
        // A stopped engine shows its blades whatever the throttle says, but they are not turned.
        const bool blade = !engineOn || s < 5000.0f;
        show(a.g_prop, blade);
        if (drawn && engineOn && blade) spin(a.g_prop, s);
    } else {
        show(a.Lod1, false);
        show(a.Lod2, false);
        show(a.Lod3, true);
        show(a.g_prop, false);
        show(a.g_disc, false);
    }

    if (!a.textHolder || !drawn) return;
    engine::GameObject* camera = mainCamera(a);
    if (own || !camera) {
        show(a.textHolder, false);
        return;
    }
    const engine::Vec3 toAircraft = a.transform().position() - camera->transform().position();
    const float flat = glm::length(engine::Vec3(toAircraft.x, 0, toAircraft.z));
    // At 100 units along the ground, a height difference of 20 gives about 11 degrees and passes
    // the limit of 15; 30 gives about 17 and hides the tag.
    const float elevationDeg = glm::degrees(std::atan2(std::abs(toAircraft.y), flat));
    const bool visible = d >= 75.0f && d <= 500.0f && elevationDeg <= 15.0f && a.heightAboveTerrain >= 10.0f;
    show(a.textHolder, visible);
    if (!visible) return;
    engine::Transform& tag = a.textHolder->transform();
    tag.setPosition(a.transform().position() + engine::Vec3(0, a.textOffsetInterpolator.calculate(d), 0));
    // Taken after the tag has been moved, so that it faces along the line from the camera to its
    // new place. A length near zero gives no direction, so the old rotation is kept.
    const engine::Vec3 look = tag.position() - camera->transform().position();
    if (glm::length(look) > 1e-4f) tag.setRotation(engine::lookRotation(look));
    engine::TextLabel* label = tagLabel(*a.textHolder);
    if (!label) return;
    label->characterSize = a.textSizeInterpolator.calculate(d) * TAG_CHARACTER_SCALE;
    const float* c = a.vkTeam == VkPlayerSettings::CurrentTeam ? TAG_FRIEND : TAG_FOE;
    // Replaces the team colour from the same distance at which the text turns to "BOGIE", so the
    // colour does not give away the side.
    if (d >= 250.0f) c = TAG_FAR;
    label->color = engine::Color(c[0], c[1], c[2], c[3]);
    label->text = tagText(a, d);
}
