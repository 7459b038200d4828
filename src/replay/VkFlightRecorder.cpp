/*
 * Writes the player's controls to a file during a flight and feeds them back in a replay, both
 * through the scene's playerControls hook. Tap lets the pilot fill the record and then writes it
 * out, while Feed fills it from the recording without asking the pilot. A recorder needs open
 * first, then follow and frame during the run, and finish last.
 */
#include "replay/VkFlightRecorder.hpp"

#include "engine/core/Scene.hpp"
#include "flight/VkFlightContext.hpp"

namespace {
// Marks a scene the recorder or the replay already follows.
struct FollowedForRecording : engine::SceneService {
    const void* by = nullptr;
};

// The mark holds the follower's address, so a repeated follow leaves the hook as it is.
bool firstFollow(engine::Scene& scene, const void* by) {
    FollowedForRecording& mark = scene.service<FollowedForRecording>();
    if (mark.by == by) return false;
    mark.by = by;
    return true;
}
} // namespace

bool VkFlightRecorder::open(const std::string& path, const VkRecording& header, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    out_ << header.headerText();
    tap_.recorder = this;
    return static_cast<bool>(out_);
}

void VkFlightRecorder::follow(engine::Scene& scene) {
    hash_.follow(scene);
    if (!firstFollow(scene, this)) return;
    VkFlightContext::of(scene).playerControls = [this](VkControlsWriter& pilot) -> VkControlsWriter* {
        tap_.pilot = &pilot;
        return &tap_;
    };
}

void VkFlightRecorder::frame(float dt) {
    out_ << VkRecording::frameLine(dt);
    ++frames_;
}

void VkFlightRecorder::Tap::writeControls(const VkAircraft& aircraft, VkControls& controls) {
    // The pilot goes first, so that the line written below holds the pilot's input for this step.
    if (pilot) pilot->writeControls(aircraft, controls);
    recorder->out_ << VkRecording::controlsLine(controls);
    ++recorder->controls_;
}

bool VkFlightRecorder::finish() {
    out_ << VkRecording::endLine(hash_.value(), hash_.steps(), frames_, controls_);
    // Closing flushes what is still buffered, so the stream is tested only afterwards.
    out_.close();
    return !out_.fail();
}

VkFlightReplay::VkFlightReplay(VkRecording recording) : recording_(std::move(recording)) {
    feed_.replay = this;
}

void VkFlightReplay::follow(engine::Scene& scene) {
    hash_.follow(scene);
    if (!firstFollow(scene, this)) return;
    VkFlightContext::of(scene).playerControls = [this](VkControlsWriter&) -> VkControlsWriter* {
        return &feed_;
    };
}

void VkFlightReplay::Feed::writeControls(const VkAircraft&, VkControls& controls) {
    VkFlightReplay& r = *replay;
    // With three records, the fourth call leaves the controls untouched and sets ranOut_, which
    // makes matches() false.
    if (r.nextControls_ >= r.recording_.controls.size()) {
        r.ranOut_ = true;
        return;
    }
    controls = r.recording_.controls[r.nextControls_++];
}
