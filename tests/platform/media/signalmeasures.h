#pragma once
// Measures of rendered sound for tests: a tone's level at one frequency, a frequency from
// zero crossings, the largest step between neighbouring samples. Interleaved float frames.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace slidora::test {

/// One channel of interleaved frames [first, first + count).
inline std::vector<float> channelOf(const std::vector<float>& frames, int channels, int channel,
                                    std::size_t first = 0, std::size_t count = SIZE_MAX) {
    std::vector<float> out;
    const std::size_t total = frames.size() / std::size_t(channels);
    for (std::size_t f = first; f < total && f - first < count; ++f)
        out.push_back(frames[f * std::size_t(channels) + std::size_t(channel)]);
    return out;
}

/// The amplitude of the `hz` component of `samples` (Goertzel), as a sine's peak.
inline double toneLevel(const std::vector<float>& samples, double hz, int sampleRate) {
    const double w = 2 * M_PI * hz / sampleRate, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    return 2 * std::sqrt(re * re + im * im) / double(std::max<std::size_t>(1, samples.size()));
}

/// The frequency of a tone from its upward zero crossings, interpolated between samples.
inline double zeroCrossingHz(const std::vector<float>& samples, int sampleRate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double at = double(i - 1) + samples[i - 1] / double(samples[i - 1] - samples[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

/// The largest difference between neighbouring samples: a click shows as a step far above
/// what the tone itself makes (2π f A / rate).
inline double largestStep(const std::vector<float>& samples) {
    double step = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        step = std::max(step, double(std::abs(samples[i] - samples[i - 1])));
    return step;
}

inline double peakOf(const std::vector<float>& samples) {
    double peak = 0;
    for (float x : samples) peak = std::max(peak, double(std::abs(x)));
    return peak;
}

} // namespace slidora::test
