// The containers a render writes, chosen by the output's extension, with the
// video and audio each gets by default, and what each can hold.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

struct ContainerRow {
  const char* muxer;       // libavformat's name for it
  const char* extensions;  // as a user writes them: ".ts, .mts, .m2ts"
  const char* video;       // the default encoder
  const char* audio;       // what audio that cannot be copied becomes
};

const std::vector<ContainerRow>& container_table();

// The row of a muxer, or null for one the command does not write.
const ContainerRow* container_row(const AVOutputFormat* container);

// Whether the container holds the codec. libavformat knows for most; for the
// transport stream, which it cannot answer for, the codecs its muxer maps to
// a stream type of their own.
bool container_takes(const AVOutputFormat* container, AVCodecID codec);

// ".mp4, .mov, ... or .png": every extension that works, for messages.
std::string container_extensions_text();

}  // namespace media
