// Lossy copies of audio made in-process with FFmpeg's own encoders, decoded
// back and aligned with the original: what a camera's AAC or a phone's Opus
// does to a pulse train, without a command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace signal_test {

// Is this encoder (by FFmpeg name: "aac", "libopus", "libmp3lame") built in?
bool have_encoder(const std::string& name);

// Interleaved 16-bit samples through `encoder` at `bitrate` bits per second
// and its decoder, back to interleaved 16-bit samples of the same length,
// shifted so that sample i is the decode of sample i (the codec's delay
// found by correlation on channel `align_channel`, from 0). Throws
// std::runtime_error when the codec refuses.
std::vector<int16_t> lossy_copy(const std::vector<int16_t>& interleaved, int channels, int rate,
                                const std::string& encoder, int64_t bitrate, int align_channel = 0);

}  // namespace signal_test
