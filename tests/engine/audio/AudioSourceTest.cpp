/*
 * Checks that an audio source keeps its own time, so that playing, pitch, looping and hiding give
 * right answers with or without a sound system. Tests add sources to one object in an empty scene
 * and move time on with short engine ticks, measuring it in lengths of the clip. One test makes a
 * real audio system current and compares its voice count with the sources that have played.
 */
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/ClipLibrary.hpp"
#include "engine/core/Engine.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// Members are destroyed in reverse order, so the engine and its scene go before the audio system.
// The destructor body runs before both and clears the current system.
struct AudioSourceTest : ::testing::Test {
    std::unique_ptr<AudioSystem> system;
    Engine engine;
    Scene& scene = engine.loadEmptyScene("AudioSourceTest");
    GameObject& aircraft = scene.createObject("Aircraft");

    ~AudioSourceTest() override { AudioSystem::setCurrent(nullptr); }
    // Ticks in whole steps of 0.01 s, so a time that is no multiple of it is rounded up: 0.025 s
    // takes three ticks.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.01f) engine.tick(0.01f);
    }
};

} // namespace

TEST_F(AudioSourceTest, KeepsTimeWithoutASoundDevice) {
    AudioSource& gun = aircraft.addComponent<AudioSource>("gun1");
    AudioSource& engineSound = aircraft.addComponent<AudioSource>("engine", true, 0.5f);
    ASSERT_NE(gun.clip(), nullptr);
    const float length = gun.clip()->seconds();
    gun.play();
    engineSound.play();
    EXPECT_TRUE(gun.isPlaying());
    run(length * 0.5f);
    EXPECT_TRUE(gun.isPlaying());
    // Adds up to 1.1 clip lengths since play(), just past the end.
    run(length * 0.6f);
    EXPECT_FALSE(gun.isPlaying());
    // Twice the pitch, half the time.
    gun.setPitch(2.0f);
    gun.play();
    // At pitch 2 this covers 1.2 clip lengths, enough to finish; at pitch 1 the source would still
    // be playing.
    run(length * 0.6f);
    EXPECT_FALSE(gun.isPlaying());
    EXPECT_TRUE(engineSound.isPlaying());
    engineSound.stop();
    EXPECT_FALSE(engineSound.isPlaying());
    EXPECT_FLOAT_EQ(engineSound.volume(), 0.5f);
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
    AudioSource& s = aircraft.addComponent<AudioSource>("no_such_clip");
    EXPECT_EQ(s.clip(), nullptr);
    s.play();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlaysOnAwakeAndStopsWhenHidden) {
    AudioSource& fire = aircraft.addComponent<AudioSource>("fire", true);
    // Set after the component was added, yet still in time for the first tick to act on it.
    fire.playOnAwake = true;
    engine.tick(0.01f);
    EXPECT_TRUE(fire.isPlaying());
    aircraft.setActive(false);
    EXPECT_FALSE(fire.isPlaying());
}

TEST_F(AudioSourceTest, VoicesFollowTheSourcesOnTheSilentDriver) {
    system = std::make_unique<AudioSystem>();
    if (!system->available()) GTEST_SKIP() << "no audio driver at all";
    AudioSystem::setCurrent(system.get());
    AudioSource& wind = aircraft.addComponent<AudioSource>("wind", true);
    GameObject& other = scene.createObject("Other");
    AudioSource& hit = other.addComponent<AudioSource>("hit_metal");
    AudioSource& silent = aircraft.addComponent<AudioSource>("fire", true);
    silent.setVolume(0.3f);
    EXPECT_EQ(system->voiceCount(), 0u); // voices come with the first play
    wind.play();
    hit.playOneShot(0.7f);
    // One voice each for wind and hit; the third source has only had its volume set and never
    // played.
    EXPECT_EQ(system->voiceCount(), 2u);
    aircraft.transform().setPosition({100.0f, 50.0f, 20.0f});
    run(0.05f);
    EXPECT_TRUE(wind.isPlaying());
    scene.destroy(other);
    // The destroy takes effect at the end of this tick, and the voice of the destroyed object's
    // source goes with it.
    engine.tick(0.01f);
    EXPECT_EQ(system->voiceCount(), 1u);

    GameObject& camera = scene.createObject("MainCamera");
    camera.addComponent<AudioListener>();
    AudioListener::setVolume(0.1f);
    EXPECT_FLOAT_EQ(system->masterVolume(), 0.1f);
    AudioListener::setVolume(2.0f);
    // Volumes above 1 are clamped, so 2.0 reads back as 1.0.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    engine.tick(0.01f);
    // Losing the system mid-flight leaves the sources silent, not dangling.
    system.reset();
    wind.setPitch(1.1f);
    wind.play();
    run(0.05f);
    EXPECT_TRUE(wind.isPlaying());
}

TEST_F(AudioSourceTest, ALoopTurnedIntoAOneShotWhilePlayingEndsWithItsClip) {
    AudioSource& wind = aircraft.addComponent<AudioSource>("wind", true);
    ASSERT_NE(wind.clip(), nullptr);
    const float length = wind.clip()->seconds();
    wind.play();
    run(length * 1.5f);
    EXPECT_TRUE(wind.isPlaying()) << "a loop keeps playing";
    // Switched while playing: what is left of the clip plays out.
    wind.setLoop(false);
    // The loop stood halfway through its second pass, so about half a length is left and 1.1
    // lengths run well past it.
    run(length * 1.1f);
    EXPECT_FALSE(wind.isPlaying());
    // Quiet for a while, then once more.
    run(0.2f);
    wind.play();
    // Half a length in it still plays and at 1.1 lengths it has ended, so the second play() counts
    // from the start of the clip.
    run(length * 0.5f);
    EXPECT_TRUE(wind.isPlaying());
    run(length * 0.6f);
    EXPECT_FALSE(wind.isPlaying());
}
