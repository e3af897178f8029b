/*
 * Holds the fixed list of containers a render writes and answers questions about them by muxer
 * name. Lookup and error text both read the one table, so a new row reaches both, while
 * container_takes asks libavformat first and falls back on a list of its own.
 */
#include "media/container_table.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

namespace {

// Those the transport stream muxer gives a stream type of their own; others
// would go in as private data, which no player reads.
constexpr AVCodecID kTransportStreamCodecs[] = {
    AV_CODEC_ID_H264,       AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG4,
    AV_CODEC_ID_AAC,        AV_CODEC_ID_AC3,  AV_CODEC_ID_EAC3,       AV_CODEC_ID_MP2,        AV_CODEC_ID_MP3,
    AV_CODEC_ID_DTS,        AV_CODEC_ID_OPUS, AV_CODEC_ID_DVB_SUBTITLE, AV_CODEC_ID_DVB_TELETEXT,
};

}  // namespace

const std::vector<ContainerRow>& container_table() {
  // Static, so the row pointers container_row() hands out stay valid between calls.
  static const std::vector<ContainerRow> table = {
      {"mp4", ".mp4", "libx264", "AAC"},
      {"mov", ".mov", "libx264", "PCM (8- or 16-bit, as the input)"},
      {"matroska", ".mkv", "libx264", "PCM (8- or 16-bit, as the input)"},
      {"webm", ".webm", "libvpx-vp9", "Opus (Vorbis at rates Opus does not take)"},
      {"mpegts", ".ts, .mts, .m2ts", "libx264", "AAC"},
      {"nut", ".nut", "libx264", "PCM (8- or 16-bit, as the input)"},
      {"avi", ".avi", "libx264", "PCM (8- or 16-bit, as the input)"},
  };
  return table;
}

const ContainerRow* container_row(const AVOutputFormat* container) {
  if (!container) return nullptr;
  for (const ContainerRow& row : container_table())
    if (std::strcmp(row.muxer, container->name) == 0) return &row;
  return nullptr;
}

bool container_takes(const AVOutputFormat* container, AVCodecID codec) {
  const int known = avformat_query_codec(container, codec, FF_COMPLIANCE_NORMAL);
  // 1 means yes and 0 no; a negative value means libavformat cannot tell.
  if (known >= 0) return known == 1;
  if (std::strcmp(container->name, "mpegts") == 0)
    return std::find(std::begin(kTransportStreamCodecs), std::end(kTransportStreamCodecs), codec) !=
           std::end(kTransportStreamCodecs);
  // An unknown answer for any other container counts as no.
  return false;
}

std::string container_extensions_text() {
  std::string text;
  for (const ContainerRow& row : container_table()) text += std::string(text.empty() ? "" : ", ") + row.extensions;
  // PNG has no row in the table, so its extension is added by hand.
  return text + " or .png";
}

}  // namespace media
