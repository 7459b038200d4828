/*
 * Checks the generated sound clips by measuring their samples, with no playback involved. A table
 * gives each clip's kind and allowed length, and the tests walk it, picking loops or one-shots as
 * needed. Loops are judged by how well their last samples meet their first, one-shots by a quiet
 * start and a faded end. The last tests check that synthesis is repeatable and that the library
 * hands out the same clip pointer each time.
 */
#include "engine/audio/ClipSynth.hpp"
#include "engine/audio/ClipLibrary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using engine::AudioClip;
namespace clipsynth = engine::clipsynth;

namespace {

struct Expected {
    const char* name;
    bool loopable;
    // Both limits are inclusive.
    float minSeconds, maxSeconds;
};

constexpr Expected kExpected[] = {
    {"engine", true, 0.9f, 1.2f},       {"gun1", false, 0.05f, 0.2f},     {"gun2", false, 0.05f, 0.25f},
    {"hit_fabric", false, 0.05f, 0.3f}, {"hit_metal", false, 0.1f, 0.6f}, {"wind", true, 1.0f, 3.0f},
    {"overspeed", true, 0.5f, 2.0f},    {"fire", true, 1.0f, 3.0f},       {"explosion", false, 1.0f, 3.0f},
    {"artillery", false, 0.8f, 2.5f},
};

// Root mean square of a run of samples, scaled so that 1.0 is full scale at 32768. The count must
// not be zero, and the run must lie inside the clip.
double rms(const AudioClip& c, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += double(c.samples[i]) * c.samples[i];
    return std::sqrt(sum / double(count)) / 32768.0;
}

// Largest jump between neighbouring samples; a clip with fewer than two samples gives 0.
int maxStep(const AudioClip& c) {
    int best = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i)
        best = std::max(best, std::abs(int(c.samples[i]) - int(c.samples[i - 1])));
    return best;
}

} // namespace

TEST(ClipSynth, EveryClipHasItsKindLengthAndSound) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        auto clip = clipsynth::synthesize(e.name);
        // Must be an assert: the lines below dereference the optional.
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->name, e.name);
        EXPECT_EQ(clip->sampleRate, clipsynth::kSampleRate);
        EXPECT_EQ(clip->loopable, e.loopable);
        EXPECT_GE(clip->seconds(), e.minSeconds);
        EXPECT_LE(clip->seconds(), e.maxSeconds);
        // Audible: a clear signal over the whole clip, peaking near full scale but never clipping flat.
        EXPECT_GT(rms(*clip, 0, clip->samples.size()), 0.03);
        auto [lo, hi] = std::minmax_element(clip->samples.begin(), clip->samples.end());
        // The peak may lie on either side of zero, so the lowest sample is negated and the larger
        // of the two is taken.
        EXPECT_GT(std::max(-int(*lo), int(*hi)), 25000);
        // A wave cut off at the top would repeat its highest value over many samples, so few
        // samples may equal it.
        EXPECT_LT(std::count(clip->samples.begin(), clip->samples.end(), *hi), 50);
    }
}

TEST(ClipSynth, LoopsJoinWithoutAClickOrALevelJump) {
    for (const Expected& e : kExpected) {
        if (!e.loopable) continue;
        SCOPED_TRACE(e.name);
        const AudioClip clip = *clipsynth::synthesize(e.name);
        const auto& s = clip.samples;
        // On looping, playback goes from the last sample straight to the first, so this is the
        // step a listener would hear.
        const int seam = std::abs(int(s.front()) - int(s.back()));
        // The step across the loop point is no bigger than steps inside the clip.
        EXPECT_LE(seam, maxStep(clip)) << "seam " << seam;
        // Nor does the loudness change there: last and first 100 ms are alike.
        const std::size_t w = std::size_t(clip.sampleRate / 10);
        const double tail = rms(clip, s.size() - w, w), head = rms(clip, 0, w);
        // The louder end may have less than twice the level of the quieter one, whichever end that
        // is.
        EXPECT_LT(std::max(tail, head) / std::min(tail, head), 2.0) << tail << " vs " << head;
    }
}

TEST(ClipSynth, TonalLoopsAreSmoothAcrossTheSeam) {
    // Engine and whine are periodic signals: the seam must be as small as an ordinary step.
    for (const char* name : {"engine", "overspeed"}) {
        SCOPED_TRACE(name);
        const AudioClip clip = *clipsynth::synthesize(name);
        const auto& s = clip.samples;
        long long total = 0;
        for (std::size_t i = 1; i < s.size(); ++i) total += std::abs(int(s[i]) - int(s[i - 1]));
        const double meanStep = double(total) / double(s.size() - 1);
        // With a mean step of 300, for example, the seam may be at most 1250. The fixed 50 leaves
        // room for very quiet clips.
        EXPECT_LE(std::abs(int(s.front()) - int(s.back())), 4.0 * meanStep + 50.0);
    }
}

TEST(ClipSynth, OneShotsStartAndEndInSilence) {
    for (const Expected& e : kExpected) {
        if (e.loopable) continue;
        SCOPED_TRACE(e.name);
        const AudioClip clip = *clipsynth::synthesize(e.name);
        EXPECT_LT(std::abs(int(clip.samples.front())), 2000);
        // The end is held to a tenth of the limit for the start.
        EXPECT_LT(std::abs(int(clip.samples.back())), 200);
        // Sound comes first, then it dies away.
        const std::size_t w = clip.samples.size() / 10;
        // Compares the first tenth of the clip with the last tenth; the opening must be more than
        // three times as strong.
        EXPECT_GT(rms(clip, 0, w), 3.0 * rms(clip, clip.samples.size() - w, w));
    }
}

TEST(ClipSynth, IsDeterministicAndClipsDiffer) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        // Two separate syntheses are compared sample by sample, so noise in a clip has to come out
        // the same on each call.
        EXPECT_EQ(clipsynth::synthesize(e.name)->samples, clipsynth::synthesize(e.name)->samples);
    }
    EXPECT_NE(clipsynth::synthesize("gun1")->samples, clipsynth::synthesize("gun2")->samples);
    EXPECT_FALSE(clipsynth::synthesize("no_such_clip").has_value());
}

TEST(ClipLibrary, HoldsEveryStandardClipWithStablePointers) {
    const auto& lib = engine::ClipLibrary::standard();
    EXPECT_EQ(lib.size(), clipsynth::kClipNames.size());
    for (auto name : clipsynth::kClipNames) {
        const AudioClip* clip = lib.find(name);
        ASSERT_NE(clip, nullptr) << name;
        // The address must match, not just the content, so code may hold on to the pointer a
        // lookup returned.
        EXPECT_EQ(clip, engine::ClipLibrary::standard().find(name));
    }
    EXPECT_EQ(lib.find("nothing"), nullptr);
}
