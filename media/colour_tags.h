// How FFmpeg's colour tags read as a conversion: the matrix and range a
// picture is converted with, FFmpeg's own choice where a tag is unspecified
// (BT.601 for the matrix, limited range for YUV), and what a pixel format
// says of its layout.
#pragma once

#include "colour/planar_yuv_to_rgb32.h"
#include "colour/yuv_coefficients.h"
#include "media/ffmpeg_helpers.h"

namespace media {

// The matrix and range of a YUV picture with these tags in this pixel
// format (the yuvj formats are full range whatever the tag says).
colour::YuvEncoding yuv_encoding(AVColorSpace space, AVColorRange range, AVPixelFormat format);

// The SWS_CS_* number of a matrix, for sws_setColorspaceDetails.
int sws_colorspace(colour::YuvMatrix matrix);

// Sets a converter's matrix and range at both ends; RGB ends ignore them.
void set_sws_colours(SwsContext* context, colour::YuvEncoding source, colour::YuvEncoding destination);

// True, with the layout filled in (planes and pitches left empty), when the
// format is three planes of little-endian YUV samples of 8 to 16 bits,
// chroma at full or half size each way; alpha, where there is one, is left
// alone.
bool planar_yuv_layout(AVPixelFormat format, colour::PlanarYuv* layout);

}  // namespace media
