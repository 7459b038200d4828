/*
 * Checks the audio system directly through voice handles, once with a device that cannot open and
 * once with the silent driver. The same series of calls runs against a dead handle and a live one.
 * The last two tests cover the process-wide current system: who sets it, and that it is cleared
 * when that system is destroyed.
 */
#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/ClipLibrary.hpp"

#include <gtest/gtest.h>

using engine::AudioSystem;

namespace {

// Gives null for a name the library does not hold.
const engine::AudioClip* clip(const char* name) {
    return engine::ClipLibrary::standard().find(name);
}

// Every call on a voice; none may crash, whatever state the system is in.
void exercise(AudioSystem& audio, AudioSystem::Voice v) {
    audio.setClip(v, clip("engine"));
    audio.setLooping(v, true);
    // Zero and 100 for pitch, and the negative gain below, are deliberate extremes.
    audio.setPitch(v, 0.0f);
    audio.setPitch(v, 100.0f);
    audio.setGain(v, -1.0f);
    audio.setSpatial(v, true);
    audio.setPosition(v, {10.0f, 2.0f, -5.0f});
    audio.play(v);
    // Swaps the clip and then takes it away after play() and before stop(), so both changes meet a
    // voice that may be sounding.
    audio.setClip(v, clip("gun1"));
    audio.setClip(v, nullptr);
    audio.stop(v);
}

} // namespace

TEST(AudioSystem, AFailedDeviceMakesEveryCallANoOp) {
    AudioSystem audio("no such sound device");
    EXPECT_FALSE(audio.available());
    const AudioSystem::Voice v = audio.createVoice();
    // Zero is the handle that stands for no voice; the calls below must accept it.
    EXPECT_EQ(v, 0u);
    exercise(audio, v);
    EXPECT_FALSE(audio.isPlaying(v));
    audio.setListener({}, {0, 0, 1}, {0, 1, 0});
    audio.setMasterVolume(3.0f);
    // The master volume is kept and clamped to 1 even without a device.
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
    audio.destroyVoice(v);
    EXPECT_EQ(audio.voiceCount(), 0u);
}

// The test run selects the silent driver (ALSOFT_DRIVERS=null); where it opens, voices really play.
TEST(AudioSystem, TheSilentDriverPlaysAndStopsVoices) {
    AudioSystem audio;
    if (!audio.available()) GTEST_SKIP() << "no audio driver at all";
    AudioSystem::Voice v = audio.createVoice();
    ASSERT_NE(v, 0u);
    audio.setClip(v, clip("engine"));
    audio.setLooping(v, true);
    audio.setPitch(v, 1.15f);
    audio.setPosition(v, {0.0f, 100.0f, 50.0f});
    audio.play(v);
    EXPECT_TRUE(audio.isPlaying(v));
    audio.stop(v);
    EXPECT_FALSE(audio.isPlaying(v));
    exercise(audio, v);
    audio.setMasterVolume(0.1f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.1f);
    AudioSystem::Voice w = audio.createVoice();
    EXPECT_NE(w, v);
    EXPECT_EQ(audio.voiceCount(), 2u);
    audio.destroyVoice(v);
    // A handle may still be queried after its voice is destroyed, and answers that it is not
    // playing.
    EXPECT_FALSE(audio.isPlaying(v));
    EXPECT_EQ(audio.voiceCount(), 1u);
}

TEST(AudioSystem, CurrentIsClearedWhenTheSystemGoes) {
    {
        AudioSystem audio("no such sound device");
        AudioSystem::setCurrent(&audio);
        EXPECT_EQ(AudioSystem::current(), &audio);
    }
    EXPECT_EQ(AudioSystem::current(), nullptr);
}

TEST(AudioSystem, TheGameAudioStartsOnceAndBecomesCurrent) {
    AudioSystem& first = AudioSystem::startGameAudio();
    EXPECT_EQ(AudioSystem::current(), &first);
    EXPECT_EQ(&AudioSystem::startGameAudio(), &first);
    // The game audio made itself current, so this is undone to keep later tests in the process
    // from finding it.
    AudioSystem::setCurrent(nullptr);
}
