// The loudness of a recorded sound over time, whole or in a band: the RMS level of short windows in dB
// of full scale.
#pragma once
#include <vector>

// The samples through a band-pass: two second-order high-pass sections at `lowHz`, then two
// second-order low-pass sections at `highHz` (each side falls 24 dB an octave).
std::vector<float> BandPassed(const std::vector<float>& samples, int sampleRate, float lowHz, float highHz);

// The RMS level of each whole window of `windowFrames` samples, in dBFS (silence reads -120).
std::vector<float> RmsLevels(const std::vector<float>& samples, int windowFrames);
