// Decoded audio in the host's layout: interleaved samples of one of the
// host's sample types. Formats the host has are kept as they are (planar ones
// interleaved); doubles become floats and 64-bit integers keep their top 32
// bits, the nearest types the host offers.
#pragma once

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <cstdint>
#include <vector>

namespace media {

// SAMPLE_INT8 / INT16 / INT32 / FLOAT for a decoder's format; 0 for none.
int host_sample_type(AVSampleFormat format);

// Appends `count` sample frames of `channels` channels, read from the
// decoder's planes (one plane when packed), to `out` in the host layout.
void append_host_samples(AVSampleFormat format, const uint8_t* const* planes, int channels, int count,
                         std::vector<uint8_t>& out);

}  // namespace media
