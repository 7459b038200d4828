/*
 * Maps integer voice handles to OpenAL sources and clip addresses to OpenAL buffers, and passes
 * each request on to the source behind the handle. A voice is created, given a clip and settings,
 * played and finally destroyed; a clip's samples are uploaded when a voice first takes it and
 * shared from then on. If the device or context fails to open, no voice is ever created, so the
 * per-voice lookups miss and nothing reaches the library.
 */
#include "engine/audio/AudioSystem.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Log.hpp"

#include <algorithm>
#include <memory>

namespace engine {
namespace {

// Not an owner: whoever makes a system current keeps it alive, and the destructor clears this
// pointer if it still refers to the dying system.
AudioSystem* g_current = nullptr;

void warn(const char* text) {
    debugWarning(text);
}

// The library's frame is right-handed with -z forward; ours is left-handed with +z forward.
void toLibrary(glm::vec3 v, float out[3]) {
    // Flipping z alone changes handedness: our forward (0, 0, 1) becomes (0, 0, -1), the library's
    // own forward.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

} // namespace

AudioSystem::AudioSystem(const char* deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        warn("audio: no sound device opened, running silent");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        warn("audio: no sound context created, running silent");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    // Stored only once both device and context work, so `available()`, which tests the device
    // alone, vouches for the context too.
    device_ = device;
    context_ = context;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, masterVolume_);
}

AudioSystem::~AudioSystem() {
    if (g_current == this) g_current = nullptr;
    if (!available()) return;
    for (auto& [voice, source] : voices_) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    // Buffers go after the sources, because OpenAL refuses to delete a buffer that is still
    // attached to one.
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

AudioSystem& AudioSystem::startGameAudio() {
    static std::unique_ptr<AudioSystem> game;
    if (!game) {
        game = std::make_unique<AudioSystem>();
        setCurrent(game.get());
    }
    return *game;
}

AudioSystem* AudioSystem::current() {
    return g_current;
}
void AudioSystem::setCurrent(AudioSystem* system) {
    g_current = system;
}

void AudioSystem::setMasterVolume(float volume) {
    // Kept even when silent, so `masterVolume()` reports the new value and AudioListener's
    // comparison settles after one call.
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (available()) alListenerf(AL_GAIN, masterVolume_);
}

void AudioSystem::setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    if (!available()) return;
    float p[3], o[6];
    toLibrary(position, p);
    toLibrary(forward, o);
    toLibrary(up, o + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, o);
}

AudioSystem::Voice AudioSystem::createVoice() {
    if (!available()) return 0;
    // Clears any error left by an earlier call, so the check below judges only the source
    // creation.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0; // out of hardware voices: this one stays silent
    // Aircraft are heard well beyond their size; beyond a few kilometres nothing carries.
    alSourcef(source, AL_REFERENCE_DISTANCE, 15.0f);
    // With OpenAL's default rolloff of 1, gain is 15 / distance: full up to 15, 0.5 at 30 and
    // 0.005 at 3000, where clamping holds it.
    alSourcef(source, AL_MAX_DISTANCE, 3000.0f);
    // Handles count up from 1 and stay separate from OpenAL's source names, which the library may
    // reuse after deletion.
    const Voice voice = nextVoice_++;
    voices_.emplace(voice, source);
    return voice;
}

void AudioSystem::destroyVoice(Voice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    voices_.erase(it);
}

// The clip's address is the key and entries last as long as the system, so a clip must stay alive
// and unchanged once a voice has used it.
unsigned AudioSystem::bufferFor(const AudioClip* clip) {
    auto it = buffers_.find(clip);
    if (it != buffers_.end()) return it->second;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, clip->samples.data(),
                 ALsizei(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // A failed upload is stored as 0 too, so that clip stays silent without a new attempt each
    // time.
    buffers_.emplace(clip, buffer);
    return buffer;
}

void AudioSystem::setClip(Voice voice, const AudioClip* clip) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // OpenAL rejects a new AL_BUFFER on a playing or paused source, so it has to stop first.
    alSourceStop(it->second);
    const unsigned buffer = clip && !clip->samples.empty() ? bufferFor(clip) : 0;
    alSourcei(it->second, AL_BUFFER, ALint(buffer));
}

void AudioSystem::setPitch(Voice voice, float pitch) {
    if (auto it = voices_.find(voice); it != voices_.end())
        alSourcef(it->second, AL_PITCH, std::clamp(pitch, 0.01f, 8.0f));
}

void AudioSystem::setGain(Voice voice, float gain) {
    if (auto it = voices_.find(voice); it != voices_.end())
        alSourcef(it->second, AL_GAIN, std::max(gain, 0.0f));
}

void AudioSystem::setLooping(Voice voice, bool loop) {
    if (auto it = voices_.find(voice); it != voices_.end())
        alSourcei(it->second, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSystem::setSpatial(Voice voice, bool spatial) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alSourcei(it->second, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    if (!spatial) alSource3f(it->second, AL_POSITION, 0.0f, 0.0f, 0.0f);
}

void AudioSystem::setPosition(Voice voice, glm::vec3 position) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    ALint relative = AL_FALSE;
    alGetSourcei(it->second, AL_SOURCE_RELATIVE, &relative);
    // AudioSource sends its position every frame, flat or not; on a relative source that would
    // count as an offset from the listener and pull the sound away from the ears.
    if (relative) return;
    float p[3];
    toLibrary(position, p);
    alSourcefv(it->second, AL_POSITION, p);
}

void AudioSystem::play(Voice voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) alSourcePlay(it->second);
}

void AudioSystem::stop(Voice voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) alSourceStop(it->second);
}

void AudioSystem::setPaused(bool paused) {
    if (paused == paused_) return;
    // Recorded before the device check, so `paused()` answers the same on a silent system.
    paused_ = paused;
    if (!available()) return;
    if (paused) {
        pausedSources_.clear();
        for (auto& [voice, source] : voices_) {
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) pausedSources_.push_back(source);
        }
        if (!pausedSources_.empty()) alSourcePausev(ALsizei(pausedSources_.size()), pausedSources_.data());
        return;
    }
    // Only sources that still exist and are still held (none was stopped or deleted meanwhile).
    std::vector<unsigned> resume;
    for (unsigned source : pausedSources_) {
        ALint state = AL_STOPPED;
        if (alIsSource(source)) alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) resume.push_back(source);
    }
    pausedSources_.clear();
    if (!resume.empty()) alSourcePlayv(ALsizei(resume.size()), resume.data());
}

bool AudioSystem::isPlaying(Voice voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace engine
