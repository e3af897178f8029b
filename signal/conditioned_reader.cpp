#include "signal/conditioned_reader.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sig {

namespace {

constexpr size_t kCachedPieces = 4;

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

ConditionedReader::ConditionedReader(SampleReader raw, int32_t rate, const TrainEvidence* known)
    : raw_(std::move(raw)),
      rate_(rate),
      known_(known ? *known : TrainEvidence{}),
      piece_len_(std::max<int64_t>(1, std::llround(kPieceMs * 1e-3 * rate))),
      margin_(std::max<int64_t>(1, std::llround(kMarginMs * 1e-3 * rate))),
      cache_(kCachedPieces) {
  assert(rate > 0);
}

const ConditionedReader::Piece& ConditionedReader::piece(int64_t index) {
  for (const Piece& p : cache_)
    if (p.index == index) return p;
  Piece& p = cache_[next_slot_];
  next_slot_ = (next_slot_ + 1) % cache_.size();
  const auto span = static_cast<size_t>(piece_len_ + 2 * margin_);
  raw_buffer_.resize(span);
  out_buffer_.resize(span);
  raw_(index * piece_len_ - margin_, raw_buffer_);
  const ConditioningCounts counts = condition_pulse_train(raw_buffer_, rate_, out_buffer_, &known_);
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
    const size_t n = std::min(out.size() - done, static_cast<size_t>(piece_len_ - offset));
    std::copy_n(p.samples.begin() + offset, n, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
  }
}

}  // namespace sig
