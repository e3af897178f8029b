// Timestamps made continuous across a discontinuity, for the formats whose
// timestamps may jump (AVFMT_TS_DISCONT: MPEG-TS, MPEG-PS). Two recordings
// joined with cat, as cameras and recorders split one, start again at the
// same times, and a recorder's clock may leap; every reader of the file's
// packets passes them through here, so the layers above see each stream's
// times run on as if the file were one recording.
//
// Each stream is followed on its own: a packet whose decoding time (its
// presentation time where it has none) lies more than kBackwardUs before the
// stream's latest one, or more than kForwardUs
// after where the stream's next packet is due, moves (with all that follows
// it) to where it was due. Such a file is never sought in by timestamp (its
// raw times name more than one place): see seeks_by_timestamp.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

// A jump back further than this, or forward further than that, is a discontinuity.
constexpr int64_t kBackwardUs = 100000;
constexpr int64_t kForwardUs = 10000000;

// False for a format whose timestamps may jump: a seek there reopens the
// file and decodes from its start.
bool seeks_by_timestamp(const AVFormatContext* format);

class ContinuousTimestamps {
 public:
  // Follows every stream of `format`; does nothing for a format whose
  // timestamps never jump.
  explicit ContinuousTimestamps(const AVFormatContext* format);

  // Shifts the packet's pts and dts by its stream's offset, first changing
  // the offset when the packet jumps.
  void correct(AVPacket* packet);
  // After the file is read afresh from its start.
  void restart();
  // Whether any packet so far jumped.
  bool jumped() const { return jumped_; }

 private:
  struct Track {
    int64_t offset = 0;    // added to every packet's pts and dts
    int64_t latest = AV_NOPTS_VALUE;    // the latest decoding time so far, corrected
    int64_t next_dts = AV_NOPTS_VALUE;  // where the next packet is due
    int64_t last_step = 0;              // between the last two decoding times
  };
  const AVFormatContext* format_;
  bool active_;
  std::vector<Track> tracks_;
  bool jumped_ = false;
};

}  // namespace media
