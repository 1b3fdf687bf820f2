// Where a known sound plays in a recording of it among others: the normalised cross-correlation of
// the sound's first moments with the recording at every sample of a stretch. A sound mixed at any
// level, alone, scores 1; mixed over others it scores by how much of the stretch's energy is its own;
// anything else scores near 0.
#pragma once
#include <cstddef>
#include <vector>

struct SoundMatch {
    std::size_t at = 0;  // the recording's sample where the sound begins
    float score = 0.0f;
};

// The sound's first `length` samples (all of it when shorter) matched from sample `from` up to `to`;
// every peak scoring `least` or more, at least `apart` samples after the one before (the better of
// two closer peaks is kept). Both at one sample rate.
std::vector<SoundMatch> FindSound(const std::vector<float>& recording, std::size_t from, std::size_t to,
                                  const std::vector<float>& sound, std::size_t length, float least, std::size_t apart);

// The samples resampled from one rate to another by straight lines between them.
std::vector<float> Resampled(const std::vector<float>& samples, int fromRate, int toRate);
