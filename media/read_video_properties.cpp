/*
 * Gathers the stream's tags from the opened demuxer without decoding a picture. Enumeration values
 * outside the known range become the unspecified or unknown one, and a pixel format name, matrix,
 * pixel shape or creation time that is not given leaves its field at the default.
 */
#include "media/read_video_properties.h"

#include <cstring>

namespace media {


VideoProperties read_video_properties(const AVFormatContext* format, const AVStream* video) {
  const AVCodecParameters* par = video->codecpar;
  VideoProperties p;
  p.matrix = known_or(par->color_space, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED);
  p.range = known_or(par->color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED);
  p.primaries = known_or(par->color_primaries, AVCOL_PRI_NB, AVCOL_PRI_UNSPECIFIED);
  p.transfer = known_or(par->color_trc, AVCOL_TRC_NB, AVCOL_TRC_UNSPECIFIED);
  p.siting = known_or(par->chroma_location, AVCHROMA_LOC_NB, AVCHROMA_LOC_UNSPECIFIED);
  if (const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format))) p.pixel_format = name;
  size_t size = 0;
  // Shorter side data is passed over, because the copy takes nine 32-bit values, 36 bytes.
  if (const uint8_t* data = av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &size);
      data && size >= 9 * sizeof(int32_t)) {
    std::array<int32_t, 9> matrix;
    std::memcpy(matrix.data(), data, sizeof matrix);
    p.display_matrix = matrix;
  }
  // This enumeration has no count entry, so the bound is one past its last value.
  p.field_order = known_or(par->field_order, AV_FIELD_BT + 1, AV_FIELD_UNKNOWN);
  // The stream's own ratio where the container gives one, else the codec's.
  AVRational sar = video->sample_aspect_ratio;
  if (sar.num <= 0 || sar.den <= 0) sar = par->sample_aspect_ratio;
  if (sar.num > 0 && sar.den > 0) {
    p.sar_num = sar.num;
    p.sar_den = sar.den;
  }
  if (const AVDictionaryEntry* t = av_dict_get(format->metadata, "creation_time", nullptr, 0)) p.creation_time = t->value;
  return p;
}

}  // namespace media
