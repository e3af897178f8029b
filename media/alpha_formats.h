// The files that keep an alpha channel, chosen by the output's extension:
//
//   .mov   ProRes 4444 with alpha (prores_ks, yuva444p10le)
//   .webm  VP9 with alpha (libvpx-vp9, yuva420p)
//   .mkv   FFV1, BGRA (lossless)
//   .png   RGBA pictures, one or a numbered sequence
//
// Frames given to such a writer carry straight (not premultiplied) alpha in
// the fourth byte of each RGB32 pixel.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

// The encoder for a file with alpha at `path`, or nullptr when its
// extension is none of the four.
const char* alpha_encoder_name(const std::string& path);

// The four, for messages: ".mov (ProRes 4444), .webm (VP9), .mkv (FFV1) or .png".
std::string alpha_formats_text();

// The pixel format with alpha that `codec` is fed, AV_PIX_FMT_NONE when it takes none.
AVPixelFormat alpha_pixel_format(const AVCodec* codec);

// Settings of the encoders above that keep alpha: the ProRes 4444 profile at
// a fixed quantiser, FFV1 in slices so it encodes on several threads.
void set_alpha_encoder_options(AVCodecContext* context);

}  // namespace media
