#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Component.hpp"

#include <string_view>

namespace engine {

/// A sound on an object: a clip played at the object's position (or flat, at the listener, when not
/// `spatial`). Pitch, volume and looping take effect at once, also while playing. Without an
/// AudioSystem (or with a silent one) it keeps its state and timing all the same, so game logic
/// that asks `isPlaying` behaves alike with and without a sound card.
class AudioSource : public Component {
public:
    AudioSource() = default;
    /// A source for the standard clip of that name (see ClipSynth.hpp).
    explicit AudioSource(std::string_view standardClip, bool loop = false, float volume = 1.0f);
    ~AudioSource() override;

    void setClip(const AudioClip* clip);
    /// The standard clip of that name; an unknown name leaves the source without a clip.
    void setClip(std::string_view standardClip);
    const AudioClip* clip() const { return clip_; }

    /// Playback rate: 1 as recorded, 2 an octave up (clamped to 0.01..8 when played).
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    /// 0..1.
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    void setSpatial(bool spatial);
    bool spatial() const { return spatial_; }
    /// Starts playing when the component starts.
    bool playOnAwake = false;

    /// Plays from the start (again, when already playing).
    void play();
    /// Sets the volume and plays (a gun's round, an artillery burst).
    void playOneShot(float volume) {
        setVolume(volume);
        play();
    }
    void stop();
    /// True from play until stop, or until a clip that does not loop has run out.
    bool isPlaying() const;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    /// The voice on the current system (made when `create` and there is none yet), or 0.
    AudioSystem::Voice voice(bool create = false);
    void release();

    const AudioClip* clip_ = nullptr;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool spatial_ = true;
    bool playing_ = false;
    /// Seconds of the clip left to play (clip time scaled by pitch), for a one-shot.
    float remaining_ = 0.0f;
    AudioSystem* system_ = nullptr;
    AudioSystem::Voice voice_ = 0;
};

/// The ears of the scene, on the main camera: each after-update the listener moves to the object.
/// The master volume is process-wide (it outlives scenes; the splash scene sets it from the prefs).
class AudioListener : public Component {
public:
    static void setVolume(float volume);
    static float volume();

    void lateUpdate() override;
};

} // namespace engine
