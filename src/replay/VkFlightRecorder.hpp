#pragma once

#include "flight/VkControlsWriter.hpp"
#include "replay/VkFlightHash.hpp"
#include "replay/VkRecording.hpp"

#include <cstddef>
#include <fstream>
#include <string>

namespace engine {
class Scene;
}

/// Writes a recording while a flight runs: the header at once, then every frame's length and the
/// player's controls record of every physics step (as the pilot wrote it), and at the end the
/// flight hash. Written as it goes, so a run that dies leaves a recording without an end line.
class VkFlightRecorder {
public:
    /// Creates `path` and writes `header`'s lines; false with `error` when it cannot.
    bool open(const std::string& path, const VkRecording& header, std::string& error);
    /// Takes `scene` down from now on (the flight hash and the player's controls); a second call
    /// for the same scene does nothing.
    void follow(engine::Scene& scene);
    /// Notes one frame of `dt` seconds, before it runs.
    void frame(float dt);
    /// Writes the end line and closes the file; false when writing failed.
    bool finish();
    const VkFlightHash& hash() const { return hash_; }

private:
    class Tap : public VkControlsWriter {
    public:
        VkFlightRecorder* recorder = nullptr;
        VkControlsWriter* pilot = nullptr;
        void writeControls(const VkAircraft& aircraft, VkControls& controls) override;
    };

    std::ofstream out_;
    VkFlightHash hash_;
    Tap tap_;
    std::size_t frames_ = 0;
    std::size_t controls_ = 0;
};

/// Plays a recording back: every frame at its recorded length, and the recorded controls record
/// into the player's aircraft at each physics step in place of the player's hands.
class VkFlightReplay {
public:
    explicit VkFlightReplay(VkRecording recording);
    /// Feeds `scene`'s player aircraft from now on and hashes the scene's steps; once per scene.
    void follow(engine::Scene& scene);
    bool framesLeft() const { return nextFrame_ < recording_.frames.size(); }
    /// The length of the next recorded frame (call only while framesLeft()).
    float takeFrame() { return recording_.frames[nextFrame_++]; }
    const VkRecording& recording() const { return recording_; }
    const VkFlightHash& hash() const { return hash_; }
    /// The replay asked for more control records than were recorded, or used fewer: the flight
    /// went another way than the recorded one.
    bool controlsMismatch() const { return ranOut_ || nextControls_ != recording_.controls.size(); }
    /// True when the replay ended where the recording did: the same hash after the same steps.
    bool matches() const {
        return !controlsMismatch() && hash_.value() == recording_.hash && hash_.steps() == recording_.steps;
    }

private:
    class Feed : public VkControlsWriter {
    public:
        VkFlightReplay* replay = nullptr;
        void writeControls(const VkAircraft& aircraft, VkControls& controls) override;
    };

    VkRecording recording_;
    VkFlightHash hash_;
    Feed feed_;
    std::size_t nextFrame_ = 0;
    std::size_t nextControls_ = 0;
    bool ranOut_ = false;
};
