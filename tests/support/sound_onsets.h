// The loudness of a recorded sound over time and the moments sounds begin in it: the RMS level of
// short windows in dB of full scale, and onsets, where the level leaps above what came just before.
#pragma once
#include <string>
#include <vector>

// The samples through a band-pass: two second-order high-pass sections at `lowHz`, then two
// second-order low-pass sections at `highHz` (each side falls 24 dB an octave).
std::vector<float> BandPassed(const std::vector<float>& samples, int sampleRate, float lowHz, float highHz);

// The RMS level of each whole window of `windowFrames` samples, in dBFS (silence reads -120).
std::vector<float> RmsLevels(const std::vector<float>& samples, int windowFrames);

struct Onset {
    int window = 0;        // the first window of the rise
    float riseDb = 0.0f;   // how far the level rose over the quietest window just before
    float peakDb = 0.0f;   // the loudest window in the onset's first 100 ms
    float beforeDb = 0.0f;  // that quietest window before the rise
};

struct OnsetRule {
    int windowMs = 10;
    float minRiseDb = 12.0f;  // the least rise over the quietest of the windows just before
    int riseWindows = 3;      // the rise happens within this many windows
    float minPeakDb = -70.0f;  // quieter sounds are not counted
    int gapMs = 60;           // the least time between two onsets
};

std::vector<Onset> FindOnsets(const std::vector<float>& levels, const OnsetRule& rule);

// One line per onset: its time in seconds (from `windowSeconds` a window), rise and peak.
std::string OnsetLine(const Onset& onset, double windowSeconds);
