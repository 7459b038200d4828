#include "engine/audio/ClipSynth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace engine::clipsynth {
namespace {

constexpr float kRate = float(kSampleRate);
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Buffer = std::vector<float>;

/// splitmix64: small, fast and identical everywhere, unlike the standard library's distributions.
class Noise {
public:
    explicit Noise(std::string_view seedText) {
        // FNV-1a of the clip name, so each clip has its own fixed noise.
        std::uint64_t h = 1469598103934665603ull;
        for (char c : seedText) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
        state_ = h;
    }
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    float unit() { return float(next() >> 40) / float(1u << 24); }
    /// Uniform in [-1, 1).
    float bipolar() { return unit() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_;
};

int samplesFor(float seconds) {
    return int(std::lround(seconds * kRate));
}

float lowpassCoefficient(float cutoffHz) {
    return 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
}

/// One-pole low-pass. With `circular` the filter runs over the buffer twice and keeps the second
/// pass, so its state at the end matches the start and a looping clip has no seam.
void lowpass(Buffer& x, float cutoffHz, bool circular) {
    const float a = lowpassCoefficient(cutoffHz);
    float y = 0.0f;
    if (circular)
        for (float v : x) y += a * (v - y);
    for (float& v : x) {
        y += a * (v - y);
        v = y;
    }
}

void highpass(Buffer& x, float cutoffHz, bool circular) {
    Buffer low = x;
    lowpass(low, cutoffHz, circular);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] -= low[i];
}

Buffer noise(Noise& rng, int n) {
    Buffer b(static_cast<std::size_t>(n));
    for (float& v : b) v = rng.bipolar();
    return b;
}

/// Turns `length + fade` samples into `length` samples that loop: the tail beyond `length` is
/// blended into the head with equal-power weights, so the end runs on into the start.
Buffer foldLoop(const Buffer& raw, int length, int fade) {
    Buffer out(raw.begin(), raw.begin() + length);
    for (int i = 0; i < fade; ++i) {
        const float t = float(i) / float(fade);
        const float in = std::sin(0.5f * std::numbers::pi_v<float> * t);
        const float outW = std::cos(0.5f * std::numbers::pi_v<float> * t);
        out[std::size_t(i)] = raw[std::size_t(i)] * in + raw[std::size_t(length + i)] * outW;
    }
    return out;
}

/// Noise that loops seamlessly, shaped by a circular low-pass (and high-pass when asked).
Buffer loopedNoise(Noise& rng, int length, float lowCut, float highCut = 0.0f) {
    Buffer b = foldLoop(noise(rng, length + length / 10), length, length / 10);
    lowpass(b, lowCut, true);
    lowpass(b, lowCut, true);
    if (highCut > 0.0f) highpass(b, highCut, true);
    return b;
}

float attack(float t, float tau) {
    return 1.0f - std::exp(-t / tau);
}

/// Linear fade to silence over the last `seconds`, so a one-shot never ends in a click.
void fadeOut(Buffer& x, float seconds) {
    const int n = std::min(int(x.size()), samplesFor(seconds));
    for (int i = 0; i < n; ++i) x[x.size() - 1 - std::size_t(i)] *= float(i) / float(n);
}

AudioClip finish(std::string_view name, Buffer x, bool loopable) {
    float peak = 0.0f;
    for (float v : x) peak = std::max(peak, std::abs(v));
    const float gain = peak > 0.0f ? 0.9f / peak : 0.0f;
    AudioClip clip;
    clip.name = std::string(name);
    clip.sampleRate = kSampleRate;
    clip.loopable = loopable;
    clip.samples.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        clip.samples[i] = std::int16_t(std::lround(std::clamp(x[i] * gain, -1.0f, 1.0f) * 32767.0f));
    return clip;
}

/// A rotary engine: one pressure pulse per firing on top of the crank's fundamental. The period is a
/// whole number of samples and the clip a whole number of crank turns (9 cylinders), so it loops exactly.
AudioClip engine(Noise& rng) {
    constexpr int period = 245;
    constexpr int firings = 90;
    constexpr float f0 = kRate / float(period);
    float cylinder[9];
    for (float& c : cylinder) c = rng.range(0.75f, 1.0f);
    Buffer x(std::size_t(period * firings));
    for (int k = 0; k < firings; ++k) {
        const float amp = cylinder[k % 9];
        for (int i = 0; i < period; ++i) {
            const float t = float(i) / kRate;
            const float pulse = attack(t, 0.0003f) * std::exp(-t / 0.0022f) *
                                (0.6f * std::sin(kTwoPi * 190.0f * t) + 0.5f * rng.bipolar());
            x[std::size_t(k * period + i)] = amp * pulse;
        }
    }
    for (std::size_t n = 0; n < x.size(); ++n) {
        const float t = float(n) / kRate;
        x[n] += 0.35f * std::sin(kTwoPi * f0 * t) + 0.15f * std::sin(kTwoPi * 2.0f * f0 * t);
    }
    lowpass(x, 2500.0f, true);
    return finish("engine", std::move(x), true);
}

/// Whole-hertz modulations over a whole number of seconds keep every loop below seamless.
AudioClip wind(Noise& rng) {
    const int n = samplesFor(2.0f);
    Buffer x = loopedNoise(rng, n, 600.0f, 60.0f);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        x[std::size_t(i)] *= 0.7f + 0.2f * std::sin(kTwoPi * 0.5f * t) + 0.1f * std::sin(kTwoPi * 1.5f * t);
    }
    return finish("wind", std::move(x), true);
}

AudioClip overspeed(Noise& rng) {
    const int n = samplesFor(1.0f);
    Buffer air = loopedNoise(rng, n, 4000.0f, 1500.0f);
    Buffer x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        const float tone = 0.5f * std::sin(kTwoPi * 880.0f * t) + 0.25f * std::sin(kTwoPi * 1320.0f * t) +
                           0.15f * std::sin(kTwoPi * 1763.0f * t);
        x[std::size_t(i)] = tone * (1.0f + 0.15f * std::sin(kTwoPi * 7.0f * t)) + 0.6f * air[std::size_t(i)];
    }
    return finish("overspeed", std::move(x), true);
}

AudioClip fire(Noise& rng) {
    const int n = samplesFor(2.0f);
    Buffer x = loopedNoise(rng, n, 400.0f);
    for (float& v : x) v *= 0.6f;
    // Crackles stay clear of the loop point so they never straddle it.
    for (int c = 0; c < 70; ++c) {
        const int len = int(rng.range(60.0f, 300.0f));
        const int at = int(rng.range(0.0f, float(n - len - 1)));
        const float amp = rng.range(0.3f, 1.0f);
        for (int i = 0; i < len; ++i) {
            const float t = float(i) / kRate;
            x[std::size_t(at + i)] += amp * attack(t, 0.0002f) * std::exp(-t / 0.002f) * rng.bipolar();
        }
    }
    return finish("fire", std::move(x), true);
}

struct GunVoice {
    float seconds, thumpHz, thumpTau, noiseTau, noiseCut;
};

AudioClip gun(std::string_view name, Noise& rng, const GunVoice& v) {
    const int n = samplesFor(v.seconds);
    Buffer crack = noise(rng, n);
    lowpass(crack, v.noiseCut, false);
    Buffer x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        x[std::size_t(i)] =
            attack(t, 0.0005f) * (0.9f * std::exp(-t / v.noiseTau) * crack[std::size_t(i)] +
                                  0.6f * std::exp(-t / v.thumpTau) * std::sin(kTwoPi * v.thumpHz * t));
    }
    fadeOut(x, 0.01f);
    return finish(name, std::move(x), false);
}

AudioClip hitFabric(Noise& rng) {
    const int n = samplesFor(0.16f);
    Buffer x = noise(rng, n);
    highpass(x, 800.0f, false);
    lowpass(x, 6000.0f, false);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        // A short flutter of torn fabric after the snap of the hole.
        const float flutter = t < 0.07f ? 0.5f + 0.5f * std::sin(kTwoPi * 60.0f * t) : 0.0f;
        x[std::size_t(i)] *=
            attack(t, 0.0004f) * (std::exp(-t / 0.012f) + 0.4f * flutter * std::exp(-t / 0.05f));
    }
    fadeOut(x, 0.01f);
    return finish("hit_fabric", std::move(x), false);
}

AudioClip hitMetal(Noise& rng) {
    const int n = samplesFor(0.4f);
    constexpr float freq[] = {523.0f, 1247.0f, 1979.0f, 2871.0f, 3650.0f};
    constexpr float amp[] = {1.0f, 0.7f, 0.5f, 0.35f, 0.2f};
    constexpr float tau[] = {0.12f, 0.09f, 0.07f, 0.05f, 0.04f};
    Buffer x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        float ring = 0.0f;
        for (int p = 0; p < 5; ++p) ring += amp[p] * std::exp(-t / tau[p]) * std::sin(kTwoPi * freq[p] * t);
        x[std::size_t(i)] = attack(t, 0.0002f) * (ring + 0.8f * std::exp(-t / 0.002f) * rng.bipolar());
    }
    fadeOut(x, 0.03f);
    return finish("hit_metal", std::move(x), false);
}

AudioClip explosion(Noise& rng) {
    const int n = samplesFor(2.2f);
    Buffer blast = noise(rng, n);
    lowpass(blast, 700.0f, false);
    lowpass(blast, 700.0f, false);
    Buffer rumble = noise(rng, n);
    lowpass(rumble, 120.0f, false);
    lowpass(rumble, 120.0f, false);
    Buffer x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        x[std::size_t(i)] = attack(t, 0.003f) * (std::exp(-t / 0.45f) * blast[std::size_t(i)] +
                                                 4.0f * std::exp(-t / 0.9f) * rumble[std::size_t(i)] +
                                                 0.3f * std::exp(-t / 0.6f) * std::sin(kTwoPi * 38.0f * t));
    }
    fadeOut(x, 0.25f);
    return finish("explosion", std::move(x), false);
}

AudioClip artillery(Noise& rng) {
    const int n = samplesFor(1.6f);
    Buffer crack = noise(rng, n);
    highpass(crack, 1200.0f, false);
    Buffer boom = noise(rng, n);
    lowpass(boom, 300.0f, false);
    lowpass(boom, 300.0f, false);
    Buffer x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        // The crack of the burst arrives a little ahead of its low boom.
        const float tb = std::max(0.0f, t - 0.04f);
        x[std::size_t(i)] = attack(t, 0.0005f) * 0.5f * std::exp(-t / 0.01f) * crack[std::size_t(i)] +
                            attack(tb, 0.01f) * 5.0f * std::exp(-tb / 0.35f) * boom[std::size_t(i)];
    }
    fadeOut(x, 0.2f);
    return finish("artillery", std::move(x), false);
}

} // namespace

std::optional<AudioClip> synthesize(std::string_view name) {
    Noise rng(name);
    if (name == "engine") return engine(rng);
    if (name == "gun1") return gun(name, rng, {0.11f, 140.0f, 0.03f, 0.018f, 5000.0f});
    if (name == "gun2") return gun(name, rng, {0.14f, 95.0f, 0.04f, 0.025f, 3000.0f});
    if (name == "hit_fabric") return hitFabric(rng);
    if (name == "hit_metal") return hitMetal(rng);
    if (name == "wind") return wind(rng);
    if (name == "overspeed") return overspeed(rng);
    if (name == "fire") return fire(rng);
    if (name == "explosion") return explosion(rng);
    if (name == "artillery") return artillery(rng);
    return std::nullopt;
}

} // namespace engine::clipsynth
