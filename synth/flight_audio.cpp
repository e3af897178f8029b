/*
 * Renders the flight's audio in chunks: the train's shape and the tone are computed as doubles for
 * absolute sample positions, mixed per channel, then clipped and converted by store_sample into
 * the interleaved output. Working buffers are local to each fill call.
 */
#include "synth/flight_audio.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "filter/host_interface.h"

namespace synth {

void store_sample(double v, int32_t sample_type, void* dst) {
  v = std::clamp(v, -1.0, 1.0);
  switch (sample_type) {
    case SAMPLE_INT8: {
      // Scaling by 127 keeps the range symmetric about 128: -1 gives 1, 0 gives 128 and 1 gives
      // 255.
      const auto b = static_cast<uint8_t>(128 + std::lround(v * 127.0));
      std::memcpy(dst, &b, 1);
      break;
    }
    case SAMPLE_INT16: {
      const auto s = static_cast<int16_t>(std::lround(v * 32767.0));
      std::memcpy(dst, &s, 2);
      break;
    }
    case SAMPLE_INT32: {
      const auto s = static_cast<int32_t>(std::llround(v * 2147483647.0));
      std::memcpy(dst, &s, 4);
      break;
    }
    case SAMPLE_FLOAT: {
      const auto f = static_cast<float>(v);
      std::memcpy(dst, &f, 4);
      break;
    }
    default:
      assert(!"unsupported sample type");
  }
}

// Goes through store_sample because silence is not all zero bytes in every type: in 8 bits it is
// 128.
void store_silence(int32_t sample_type, void* dst) { store_sample(0.0, sample_type, dst); }

// train_ and tone_ are built from p_, not from the moved-from params, so p_ must stay declared
// before them.
FlightAudio::FlightAudio(AudioParams params) : p_(std::move(params)), train_(p_.pulse), tone_(p_.tone) {
  assert(p_.rate > 0 && p_.channels >= 1);
  assert(bytes_per_sample(p_.sample_type) > 0 && p_.sample_type != SAMPLE_INT24);
}

int32_t FlightAudio::bytes_per_sample_frame() const { return p_.channels * bytes_per_sample(p_.sample_type); }

// out must hold count * bytes_per_sample_frame() bytes; a count of zero writes nothing.
void FlightAudio::fill(int64_t first, int64_t count, void* out) const {
  const int32_t bps = bytes_per_sample(p_.sample_type);
  const bool has_train = p_.pulse.channels > 0;
  const bool has_tone = p_.tone.frequency_hz > 0.0;
  auto* dst = static_cast<uint8_t*>(out);

  // In chunks, so a long request needs no buffer of its own size.
  constexpr int64_t kChunk = 4096;
  std::vector<double> pulse(has_train ? kChunk : 0), tone(has_tone ? kChunk : 0);
  // A count of 5000 runs as 4096 and 904 frames; positions continue from first + done, so the
  // signal has no seam between chunks.
  for (int64_t done = 0; done < count; done += kChunk) {
    const auto n = static_cast<size_t>(std::min(kChunk, count - done));
    if (has_train) train_.shape(first + done, p_.rate, std::span(pulse.data(), n));
    if (has_tone) tone_.fill(first + done, p_.rate, std::span(tone.data(), n));
    for (size_t j = 0; j < n; ++j) {
      for (int32_t c = 0; c < p_.channels; ++c) {
        double v = 0.0;
        if (c == 0 && has_train) {
          v = train_.level_of(pulse[j]);
          // The sum may pass full scale; store_sample clips it.
          if (p_.channels == 1 && has_tone) v += tone[j];  // nowhere else to put it
        } else if (has_tone) {
          v = tone[j];
        }
        store_sample(v, p_.sample_type, dst);
        dst += bps;
      }
    }
  }
}

}  // namespace synth
