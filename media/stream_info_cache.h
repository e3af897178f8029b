// What reading a file's stream headers learnt, kept for the next open of the
// same file. A render opens its input several times (the probe, the audio
// list, the frames' times, the field order, the decoder, the streams
// copied), and for a compressed video each reading of the headers decodes a
// few pictures to learn their format and delay. Where the container lists
// its streams up front, the parameters learnt the first time are the ones
// every later reading would learn, so later opens of the unchanged file take
// them instead of decoding again.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

// Gives `format` (just opened from `path`, its headers not yet read) the
// parameters an earlier open of the same file learnt; false where there are
// none: another file, or one changed since (its size, time or inode), or a
// container that finds its streams only while reading.
bool take_known_stream_info(const std::string& path, AVFormatContext* format);

// Keeps what reading the headers of all of `format`'s streams learnt.
void remember_stream_info(const std::string& path, const AVFormatContext* format);

}  // namespace media
