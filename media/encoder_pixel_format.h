// The pixel format an encoder is given, from what it is and what the input
// was decoded as:
// - delivery encoders get what ordinary players decode: H.264 yuv420p,
//   HEVC and VP9 4:2:0 at the input's depth (8 or 10 bits);
// - intermediate and lossless ones (FFV1, ProRes, PNG, and the like) keep the
//   input's family: 4:2:0 stays 4:2:0 at its depth, RGB stays RGB;
// - any other encoder gets RGB where it takes it, as the overlay is drawn in
//   RGB, else its nearest format.
// An RGB input (a synthetic clip, PNG pictures) counts as 8-bit RGB.
#pragma once

#include <string>

#include "media/ffmpeg_helpers.h"

namespace media {

// `requested`, when not empty, overrides the choice; it must name a format
// the encoder takes. Throws MediaError otherwise.
AVPixelFormat encoder_pixel_format(const AVCodec* codec, AVPixelFormat input, const std::string& requested);

}  // namespace media
