/*
 * Serves reads from fixed pieces: read() splits a request at piece borders, and piece() returns
 * the cached piece or reads, conditions and stores it. Only the middle of each conditioned span is
 * kept. Cache and work buffers are shared between calls without a lock, so one reader serves one
 * thread at a time.
 */
#include "signal/conditioned_reader.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sig {

namespace {

constexpr size_t kCachedPieces = 4;

// Rounds toward minus infinity, so sample -1 falls in piece -1; plain division would put it in
// piece 0 with a negative offset.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

ConditionedReader::ConditionedReader(SampleReader raw, int32_t rate, const TrainEvidence* known,
                                     int64_t total_samples, Coding coding)
    : raw_(std::move(raw)),
      rate_(rate),
      known_(known ? *known : TrainEvidence{}),
      total_(total_samples),
      coding_(coding),
      piece_len_(std::max<int64_t>(1, std::llround(kPieceMs * 1e-3 * rate))),
      margin_(std::max<int64_t>(
          1, std::llround((coding == Coding::lossy ? kLossyMarginMs : kMarginMs) * 1e-3 * rate))),
      cache_(kCachedPieces) {
  assert(rate > 0);
}

// The reference holds until its slot is reused, so finish with it before asking for further
// pieces.
const ConditionedReader::Piece& ConditionedReader::piece(int64_t index) {
  for (const Piece& p : cache_)
    if (p.index == index) return p;
  Piece& p = cache_[next_slot_];
  next_slot_ = (next_slot_ + 1) % cache_.size();
  const auto span = static_cast<size_t>(piece_len_ + 2 * margin_);
  raw_buffer_.resize(span);
  out_buffer_.resize(span);
  const int64_t from = index * piece_len_ - margin_;
  raw_(from, raw_buffer_);
  // Outside the signal the reads are silence: as context it would be a third
  // level beside the train's two, and a clean piece measured with it could be
  // clamped or rebuilt. Only the signal's own samples are conditioned; the
  // silence passes as it is.
  const auto n = static_cast<int64_t>(span);
  // At 48 kHz lossless a piece is 2880 samples and the margin 1440: piece 0 reads from -1440, so
  // begin is 1440. With total_ at 10000, piece 3 reads from 7200 and end is 2800.
  const auto begin = static_cast<size_t>(std::clamp<int64_t>(-from, 0, n));
  const auto end = static_cast<size_t>(total_ >= 0 ? std::clamp<int64_t>(total_ - from, static_cast<int64_t>(begin), n) : n);
  std::copy(raw_buffer_.begin(), raw_buffer_.begin() + begin, out_buffer_.begin());
  std::copy(raw_buffer_.begin() + end, raw_buffer_.end(), out_buffer_.begin() + end);
  const std::span<const int32_t> own = std::span<const int32_t>(raw_buffer_).subspan(begin, end - begin);
  const ConditioningCounts counts =
      own.empty() ? ConditioningCounts{}
                  : condition_pulse_train(own, rate_, std::span(out_buffer_).subspan(begin, end - begin), &known_,
                                                coding_);
  // Changes in the margins count too, so a sample near a piece border can be counted for both
  // pieces.
  changed_ += counts.changed;
  ++pieces_;
  p.index = index;
  p.samples.assign(out_buffer_.begin() + margin_, out_buffer_.begin() + margin_ + piece_len_);
  return p;
}

void ConditionedReader::read(int64_t start, std::span<int32_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const int64_t pos = start + static_cast<int64_t>(done);
    const int64_t index = floor_div(pos, piece_len_);
    const Piece& p = piece(index);
    const int64_t offset = pos - index * piece_len_;
    // For 200 samples from -100 with 2880-sample pieces, piece -1 gives 100 from offset 2780, then
    // piece 0 the rest.
    const size_t n = std::min(out.size() - done, static_cast<size_t>(piece_len_ - offset));
    std::copy_n(p.samples.begin() + offset, n, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
  }
}

}  // namespace sig
