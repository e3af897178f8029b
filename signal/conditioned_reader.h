// Conditioned samples of a long signal, read at any position: the signal is
// conditioned in fixed pieces, each with a margin of raw samples on both
// sides as context, so a sample comes out the same whichever read asks for
// it. The last few pieces are kept, so the overlapping windows of
// consecutive video frames condition each sample once.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "signal/channel_survey.h"
#include "signal/conditioning.h"

namespace sig {

constexpr double kPieceMs = 60.0;   // conditioned at a time
constexpr double kMarginMs = 30.0;  // of context on each side: a pulse frame or more
// A lossy stream's pieces are refined, and each refined width is the median
// of three frames: its context holds a whole pulse frame beside every frame
// of the piece, even at 16 channels (a 36 ms period), so the frames next to
// a piece's start have both neighbours too. The widest margin, for callers
// that hold the samples a reader may ask for.
constexpr double kLossyMarginMs = 45.0;

class ConditionedReader {
 public:
  // `raw` reads the unconditioned samples (silence outside the signal).
  // `known`: the train as a survey of the whole channel saw it, when there
  // was one (condition_pulse_train's `known`). `total_samples`: where the
  // signal ends, when known (-1: it is not). The silence read before sample 0
  // and from total_samples on is no part of the signal: it is not used as
  // context and passes as it is. `coding`: how the samples reached us.
  ConditionedReader(SampleReader raw, int32_t rate, const TrainEvidence* known = nullptr,
                    int64_t total_samples = -1, Coding coding = Coding::lossless);

  void read(int64_t start, std::span<int32_t> out);

  // Over all pieces conditioned so far.
  int64_t changed_samples() const { return changed_; }
  int64_t pieces() const { return pieces_; }

 private:
  // An empty slot: pieces before the signal's start have negative indices.
  static constexpr int64_t kNoPiece = std::numeric_limits<int64_t>::min();
  struct Piece {
    int64_t index = kNoPiece;
    std::vector<int32_t> samples;
  };
  const Piece& piece(int64_t index);

  SampleReader raw_;
  int32_t rate_;
  TrainEvidence known_;  // found == false when none was given
  int64_t total_;  // -1 when not known
  Coding coding_;
  int64_t piece_len_;
  int64_t margin_;
  std::vector<Piece> cache_;  // a few, replaced oldest first
  size_t next_slot_ = 0;
  std::vector<int32_t> raw_buffer_, out_buffer_;
  int64_t changed_ = 0;
  int64_t pieces_ = 0;
};

}  // namespace sig
