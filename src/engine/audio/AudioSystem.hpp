#pragma once

#include "engine/audio/AudioClip.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace engine {

/// The sound device: the one place that talks to OpenAL. It owns the device and context, uploads
/// clips once and hands out voices (playing sources). When no device opens (no sound card, a
/// headless run) it writes one warning line and every call becomes a no-op, so the game runs silent.
///
/// Positions are world coordinates of the engine (x right, y up, z forward, left-handed); the
/// conversion to the library's right-handed frame happens here.
class AudioSystem {
public:
    /// A voice handle; 0 is "no voice" and is accepted (and ignored) by every call.
    using Voice = unsigned;

    /// Opens `deviceName`, or the default device when null.
    explicit AudioSystem(const char* deviceName = nullptr);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Opens the default device for the rest of the process and makes it current, once; later
    /// calls return the same system. Window runs call it when their window opens.
    static AudioSystem& startGameAudio();

    /// The system the audio components use; none means they stay silent.
    static AudioSystem* current();
    static void setCurrent(AudioSystem* system);

    /// True when a device and context are open.
    bool available() const { return device_ != nullptr; }

    /// Overall gain 0..1 applied at the listener.
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    /// Where the ears are: position, forward and up axes in world space.
    void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up);

    Voice createVoice();
    void destroyVoice(Voice voice);
    void setClip(Voice voice, const AudioClip* clip);
    /// Playback rate; 1 plays the clip as made, 2 an octave higher. Clamped to 0.01..8.
    void setPitch(Voice voice, float pitch);
    /// Gain 0..1 of this voice before the master volume.
    void setGain(Voice voice, float gain);
    void setLooping(Voice voice, bool loop);
    /// A spatial voice sits at its world position; a flat one plays at the listener (interface sounds).
    void setSpatial(Voice voice, bool spatial);
    void setPosition(Voice voice, glm::vec3 position);
    /// Starts from the beginning (restarts when already playing).
    void play(Voice voice);
    void stop(Voice voice);
    bool isPlaying(Voice voice) const;

    std::size_t voiceCount() const { return voices_.size(); }

    /// Holds every playing voice where it is (the app went to the background) and lets exactly
    /// those play on again when unpaused. A paused voice does not count as playing.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

private:
    unsigned bufferFor(const AudioClip* clip);

    void* device_ = nullptr;
    void* context_ = nullptr;
    float masterVolume_ = 1.0f;
    std::map<const AudioClip*, unsigned> buffers_;
    std::map<Voice, unsigned> voices_;
    Voice nextVoice_ = 1;
    bool paused_ = false;
    std::vector<unsigned> pausedSources_;
};

} // namespace engine
