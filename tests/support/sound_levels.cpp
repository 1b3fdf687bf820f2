/*
 * Measures loudness: BandPassed filters a copy of the samples through four Biquad sections, and
 * RmsLevels turns samples into one dBFS level per whole window, so a band's loudness is RmsLevels
 * of BandPassed.
 */
#include "support/sound_levels.h"

#include <cmath>

namespace {

// One second-order section (the audio cookbook's Butterworth high- or low-pass), run in place.
void Biquad(std::vector<float>& samples, int sampleRate, float cornerHz, bool highPass)
{
    // The corner as an angle per sample: 100 Hz at 48000 Hz gives about 0.0131 radians.
    const double w = 2.0 * 3.14159265358979 * cornerHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * 0.70710678);
    const double c = std::cos(w);
    const double b1 = highPass ? -(1.0 + c) : 1.0 - c;
    const double b0 = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    const double a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
    // The history starts at zero on each call, so each section starts from rest.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (float& sample : samples) {
        const double x = sample;
        const double y = (b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        sample = static_cast<float>(y);
    }
}

}  // namespace

std::vector<float> BandPassed(const std::vector<float>& samples, int sampleRate, float lowHz, float highHz)
{
    std::vector<float> band = samples;
    // Each section is about 3 dB down at its corner, so two in a row put each corner near -6 dB.
    for (int i = 0; i < 2; ++i)
        Biquad(band, sampleRate, lowHz, true);
    for (int i = 0; i < 2; ++i)
        Biquad(band, sampleRate, highHz, false);
    return band;
}

std::vector<float> RmsLevels(const std::vector<float>& samples, int windowFrames)
{
    std::vector<float> levels;
    if (windowFrames < 1)
        return levels;
    const std::size_t window = static_cast<std::size_t>(windowFrames);
    // Only whole windows count: 1000 samples in windows of 480 give two levels, dropping the last
    // 40.
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        const double mean = sum / static_cast<double>(window);
        // A full-scale sine has a mean square of 0.5 and reads about -3 dB; the 1e-12 floor is
        // itself -120 dB.
        levels.push_back(mean > 1e-12 ? static_cast<float>(10.0 * std::log10(mean)) : -120.0f);
    }
    return levels;
}
