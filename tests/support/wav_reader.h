// A ".wav" file as the sound library's wave writer leaves it, read field by field: the RIFF chunks
// (little-endian, each bounded by the chunk around it), the format chunk (16-bit PCM or 32-bit float,
// plain or in the extensible form) and the sample data, mixed down to one channel for measuring.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct WavSound {
    int channels = 0;
    int sampleRate = 0;
    int frameBytes = 0;          // bytes of one frame (all channels)
    std::size_t dataOffset = 0;  // where the sample data begins in the file
    std::vector<float> mono;     // the frames' mean over the channels, full scale at 1
};

// False, with what was wrong and where, for anything but a whole wave file of 16-bit PCM or 32-bit
// float samples.
bool ReadWav(const std::string& bytes, WavSound& sound, std::string& error);
