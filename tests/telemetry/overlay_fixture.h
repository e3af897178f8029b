// A filter over an in-memory clip whose audio carries a pulse train: 25 fps,
// 100 kHz stereo 16-bit, so frame n's window starts at period n - 1 of the
// train and decodes that period's widths. Helpers compare pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"
#include "host/video_frame.h"
#include "pulse_train_fixture.h"

namespace telemetry_test {

using namespace telemetry;

constexpr int32_t kClipRate = 100000;
constexpr int32_t kClipFps = 25;
constexpr int32_t kSamplesPerFrame = kClipRate / kClipFps;
constexpr int32_t kClipFrames = 12;
constexpr int32_t kPictureSeed = 7;

struct OverlayFixture {
  host::ScriptEnvironment env;
  VideoInfo vi;
  test_support::MemoryClip* clip = nullptr;  // owned through clip_handle
  PClip clip_handle;
  std::unique_ptr<filter::TelemetryOverlay> filter;

  // widths_of(p): the pulse widths of period p; empty audio when null.
  OverlayFixture(int32_t width, int32_t height, int32_t text_size, bool parity,
                 const std::function<std::vector<int32_t>(int32_t)>& widths_of) {
    const int64_t samples = int64_t{kSamplesPerFrame} * kClipFrames;
    vi = test_support::rgb32_info(width, height, kClipFps, 1, kClipFrames, kClipRate, SAMPLE_INT16, 2, samples);
    std::vector<uint8_t> audio = widths_of ? pulse_train_audio(kClipRate, kSamplesPerFrame, kClipFrames, 2, widths_of)
                                           : std::vector<uint8_t>(static_cast<size_t>(samples) * 4, 0);
    clip = new test_support::MemoryClip(vi, {test_support::pattern_frame(vi, kPictureSeed)}, std::move(audio), parity);
    clip_handle = PClip(clip);
    filter = std::make_unique<filter::TelemetryOverlay>(clip_handle, text_size, -1, 10, &env);
  }

  PVideoFrame input() const { return test_support::pattern_frame(vi, kPictureSeed); }
};

inline uint32_t word_at(const VideoFrame& f, int32_t row, int32_t col) {
  uint32_t w;
  std::memcpy(&w, f.GetReadPtr() + static_cast<int64_t>(row) * f.GetPitch() + 4 * col, 4);
  return w;
}

inline void set_word(VideoFrame& f, int32_t row, int32_t col, uint32_t w) {
  std::memcpy(f.GetWritePtr() + static_cast<int64_t>(row) * f.GetPitch() + 4 * col, &w, 4);
}

// Number of pixels (of the picture proper, not the padding) that differ.
inline int64_t differing_pixels(const VideoFrame& a, const VideoFrame& b) {
  int64_t n = 0;
  for (int32_t r = 0; r < a.GetHeight(); ++r)
    for (int32_t c = 0; c < a.GetRowSize() / 4; ++c) n += word_at(a, r, c) != word_at(b, r, c);
  return n;
}

// Whether `out` is `in` mixed with yellow text and a black halo in 64ths,
// the fourth byte kept.
inline bool is_yellow_black_mix(uint32_t in, uint32_t out) {
  auto ch = [](uint32_t w, int shift) { return static_cast<int32_t>((w >> shift) & 0xFF); };
  if ((in >> 24) != (out >> 24)) return false;
  for (int32_t s = 0; s <= 64; ++s) {
    if (((ch(in, 0) * (64 - s)) >> 6) != ch(out, 0)) continue;
    for (int32_t t = 0; t <= s; ++t) {
      if (((ch(in, 8) * (64 - s) + t * 255) >> 6) == ch(out, 8) &&
          ((ch(in, 16) * (64 - s) + t * 255) >> 6) == ch(out, 16))
        return true;
    }
  }
  return false;
}

}  // namespace telemetry_test
