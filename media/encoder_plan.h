// How a clip's frames become the encoder's pictures, decided once from the
// input's properties and the options: the pixel format, the colour tags,
// interlacing and the converter. A plain value, so every choice can be
// checked without opening an encoder; VideoEncoder applies it.
#pragma once

#include "colour/yuv_coefficients.h"
#include "filter/host_interface.h"
#include "media/ffmpeg_helpers.h"
#include "media/writer.h"

namespace media {

// What makes the encoder's picture of a frame.
enum class PictureConverter {
  none,          // the encoder takes the frame's own RGB
  yuv420,        // our kernel, RGB32 to 8-bit 4:2:0
  yuva444p10,    // our kernel, BGRA to 10-bit 4:4:4 with alpha
  swscale,       // every other format
};

struct EncoderPlan {
  AVPixelFormat pixel_format = AV_PIX_FMT_NONE;
  AVPixelFormat source_format = AV_PIX_FMT_BGR0;  // BGRA when the fourth byte is alpha
  // The stream's colour tags.
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVChromaLocation siting = AVCHROMA_LOC_UNSPECIFIED;
  colour::YuvEncoding encoding;  // the matrix and range a YUV output is written in
  AVRational sample_aspect{1, 1};
  AVFieldOrder field_order = AV_FIELD_UNKNOWN;
  bool interlaced = false;
  bool top_field_first = false;
  bool interlaced_coding = false;  // libx264's interlaced DCT and motion search
  PictureConverter converter = PictureConverter::none;
};

// Throws MediaError for what the encoder cannot take: alpha it does not
// keep, a subsampled format at an odd size.
EncoderPlan plan_encoder(const AVCodec* codec, const VideoInfo& vi, const WriterOptions& options);

}  // namespace media
