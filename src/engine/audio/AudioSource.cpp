#include "engine/audio/AudioSource.hpp"

#include "engine/audio/ClipLibrary.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"

#include <algorithm>

namespace engine {
namespace {

float g_masterVolume = 1.0f;

float clampPitch(float p) {
    return std::clamp(p, 0.01f, 8.0f);
}

} // namespace

AudioSource::AudioSource(std::string_view standardClip, bool loop, float volume) {
    setClip(standardClip);
    loop_ = loop;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

AudioSource::~AudioSource() {
    release();
}

AudioSystem::Voice AudioSource::voice(bool create) {
    AudioSystem* current = AudioSystem::current();
    if (current != system_) {
        // The system went away or was replaced: the old voice is gone with it.
        system_ = current;
        voice_ = 0;
    }
    if (!system_ || !system_->available()) return 0;
    // Voices are made on the first play: a scene holds far more sources than ever sound at once.
    if (voice_ == 0 && create) {
        voice_ = system_->createVoice();
        system_->setClip(voice_, clip_);
        system_->setPitch(voice_, pitch_);
        system_->setGain(voice_, volume_);
        system_->setLooping(voice_, loop_);
        system_->setSpatial(voice_, spatial_);
    }
    return voice_;
}

void AudioSource::release() {
    if (system_ && system_ == AudioSystem::current() && voice_) system_->destroyVoice(voice_);
    voice_ = 0;
    system_ = nullptr;
}

void AudioSource::setClip(const AudioClip* clip) {
    clip_ = clip;
    playing_ = false;
    if (AudioSystem::Voice v = voice()) system_->setClip(v, clip_);
}

void AudioSource::setClip(std::string_view standardClip) {
    setClip(ClipLibrary::standard().find(standardClip));
}

void AudioSource::setPitch(float pitch) {
    pitch_ = pitch;
    if (AudioSystem::Voice v = voice()) system_->setPitch(v, pitch_);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem::Voice v = voice()) system_->setGain(v, volume_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (playing_ && !loop_) wakeFrameHook(FrameHook::Update);
    if (AudioSystem::Voice v = voice()) system_->setLooping(v, loop_);
}

void AudioSource::setSpatial(bool spatial) {
    spatial_ = spatial;
    if (AudioSystem::Voice v = voice()) system_->setSpatial(v, spatial_);
}

void AudioSource::play() {
    if (!clip_ || clip_->samples.empty()) return;
    playing_ = true;
    remaining_ = clip_->seconds() / clampPitch(pitch_);
    if (!loop_) wakeFrameHook(FrameHook::Update);
    wakeFrameHook(FrameHook::LateUpdate);
    if (AudioSystem::Voice v = voice(true)) {
        system_->setPosition(v, transform().position());
        system_->play(v);
    }
}

void AudioSource::stop() {
    playing_ = false;
    if (AudioSystem::Voice v = voice()) system_->stop(v);
}

bool AudioSource::isPlaying() const {
    return playing_;
}

void AudioSource::start() {
    if (playOnAwake) play();
}

void AudioSource::update() {
    // Most sources are silent or loop most of the time: they leave the pass until play() or
    // setLoop(false) needs the countdown again.
    if (!playing_ || loop_) return sleepFrameHook(FrameHook::Update);
    // Pitch changes during playback shorten or lengthen what is left.
    remaining_ -= Time::deltaTime();
    if (remaining_ <= 0.0f) playing_ = false;
}

void AudioSource::lateUpdate() {
    if (!playing_) return sleepFrameHook(FrameHook::LateUpdate);
    // Only play() makes a voice: without one (no audio device) there is nothing to place until then.
    const AudioSystem::Voice v = voice();
    if (!v) return sleepFrameHook(FrameHook::LateUpdate);
    system_->setPosition(v, transform().position());
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    playing_ = false;
    release();
}

void AudioListener::setVolume(float volume) {
    g_masterVolume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem* s = AudioSystem::current()) s->setMasterVolume(g_masterVolume);
}

float AudioListener::volume() {
    return g_masterVolume;
}

void AudioListener::lateUpdate() {
    AudioSystem* s = AudioSystem::current();
    if (!s) return;
    if (s->masterVolume() != g_masterVolume) s->setMasterVolume(g_masterVolume);
    const Transform& t = transform();
    s->setListener(t.position(), t.forward(), t.up());
}

} // namespace engine
