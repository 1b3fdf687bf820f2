/*
 * FindSound scores each start in a stretch by the dot product of the sound with the recording
 * there, divided by the square root of both energies, keeping the recording's energy as a running
 * sum; Resampled brings a sound to the recording's rate first.
 */
#include "support/sound_match.h"

#include <algorithm>
#include <cmath>

std::vector<SoundMatch> FindSound(const std::vector<float>& recording, std::size_t from, std::size_t to,
                                  const std::vector<float>& sound, std::size_t length, float least, std::size_t apart)
{
    std::vector<SoundMatch> matches;
    const std::size_t n = std::min(length, sound.size());
    // Clamps `to` so the whole sound fits: a recording of 100 samples and n of 10 allow starts 0
    // to 90, so `to` is at most 91.
    to = std::min(to, recording.size() >= n ? recording.size() - n + 1 : 0);
    if (n == 0 || from >= to)
        return matches;
    double soundEnergy = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        soundEnergy += static_cast<double>(sound[k]) * sound[k];
    if (soundEnergy <= 0.0)
        return matches;
    // The recording's energy over the sound's length, slid along.
    double energy = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        energy += static_cast<double>(recording[from + k]) * recording[from + k];
    for (std::size_t at = from; at < to; ++at) {
        if (at > from) {
            const double gone = recording[at - 1], come = recording[at + n - 1];
            // Sliding drops the sample leaving and adds the one entering; the max keeps rounding
            // from going below zero.
            energy = std::max(0.0, energy - gone * gone + come * come);
        }
        // Near silence scores nothing (and the slid sum's rounding stays harmless).
        if (energy < 1e-10 * static_cast<double>(n))
            continue;
        // Eight running sums, so that the compiler may add them side by side.
        const float* stretch = recording.data() + at;
        float sums[8] = {};
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8)
            for (std::size_t j = 0; j < 8; ++j)
                sums[j] += sound[k + j] * stretch[k + j];
        double dot = 0.0;
        for (; k < n; ++k)
            dot += static_cast<double>(sound[k]) * stretch[k];
        for (const float sum : sums)
            dot += sum;
        // By the Cauchy-Schwarz inequality the score lies between -1 and 1.
        const auto score = static_cast<float>(dot / std::sqrt(soundEnergy * energy));
        if (score < least)
            continue;
        // The distance is measured from the last kept match, which moves forward when a better
        // peak replaces it.
        if (!matches.empty() && at - matches.back().at < apart) {
            if (score > matches.back().score)
                matches.back() = {at, score};
            continue;
        }
        matches.push_back({at, score});
    }
    return matches;
}

std::vector<float> Resampled(const std::vector<float>& samples, int fromRate, int toRate)
{
    // Equal rates, no samples or a rate of zero or below return the samples unchanged.
    if (fromRate == toRate || samples.empty() || fromRate <= 0 || toRate <= 0)
        return samples;
    // 44100 samples at 44100 Hz to 48000 Hz give 48000.
    const auto count = static_cast<std::size_t>(static_cast<double>(samples.size()) * toRate / fromRate);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * fromRate / toRate;
        const auto k = static_cast<std::size_t>(position);
        const double f = position - static_cast<double>(k);
        // The last sample has no neighbour, so it is held.
        const float next = k + 1 < samples.size() ? samples[k + 1] : samples[k];
        out[i] = static_cast<float>(samples[k] * (1.0 - f) + next * f);
    }
    return out;
}
