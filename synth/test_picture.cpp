#include "synth/test_picture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

namespace synth {

namespace {

uint32_t mix(uint32_t a, uint32_t b, double f) {
  auto ch = [&](int shift) {
    const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(va + (vb - va) * f)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

void fill_span(uint32_t* row, int32_t from, int32_t to, uint32_t colour) { std::fill(row + from, row + to, colour); }

constexpr uint32_t kSkyHigh = 0x1C4F9C, kSkyLow = 0x8DB8E8;
constexpr uint32_t kGroundNear = 0x2E4A14, kGroundFar = 0x6B7A3A, kFurrow = 0x574F2A;
constexpr uint32_t kMarker = 0xF2F2F2, kOne = 0xFFFFFF, kZero = 0x000000;

}  // namespace

void paint_test_picture(uint8_t* base, int32_t pitch, int32_t width, int32_t height, int64_t frame, double fps) {
  assert(base && width > 0 && height > 0 && pitch >= 4 * width && fps > 0.0);
  const double t = static_cast<double>(frame) / fps;
  const double two_pi = 2.0 * std::numbers::pi;
  const double bank = 0.45 * std::sin(two_pi * t / 6.0);
  const double slope = std::tan(bank);
  const double cos_bank = std::cos(bank), sin_bank = std::sin(bank);
  const double stripe = 0.1 * width;
  const double horizon = 0.5 * height + 0.12 * height * std::sin(two_pi * t / 9.0);
  const double drift = 0.35 * t;  // stripes per second

  const double mx = 0.5 * width + 0.35 * width * std::sin(two_pi * t / 5.0);
  const double my = 0.3 * height + 0.15 * height * std::sin(two_pi * t / 3.5);
  const int32_t side = std::max(2, height / 12);
  const auto m_left = static_cast<int32_t>(mx) - side / 2, m_top = static_cast<int32_t>(my) - side / 2;

  for (int32_t y = 0; y < height; ++y) {  // picture line, from the top
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<int64_t>(height - 1 - y) * pitch);
    // Sky lies above the horizon line y = horizon + slope (x - width / 2);
    // on this line that is one side of a single crossing column.
    const double dy = y - horizon;
    int32_t sky_from = 0, sky_to = 0;
    if (std::abs(slope) < 1e-9) {
      sky_to = dy < 0 ? width : 0;
    } else {
      const double xc = 0.5 * width + dy / slope;
      const auto c = static_cast<int32_t>(std::clamp(std::ceil(xc), 0.0, static_cast<double>(width)));
      if (slope > 0)
        sky_from = c, sky_to = width;
      else
        sky_from = 0, sky_to = c;
    }
    const double depth = std::clamp(std::abs(dy) / (0.6 * height), 0.0, 1.0);
    const uint32_t sky = mix(kSkyLow, kSkyHigh, depth);
    const uint32_t ground = mix(kGroundFar, kGroundNear, depth);
    // Furrows: rays from the vanishing point at the horizon's middle, drifting
    // sideways with time. In the banked frame a pixel lies `along` the
    // horizon and `below` it; along / below is its lateral place on the ground.
    double along = (0.0 - 0.5 * width) * cos_bank + dy * sin_bank;
    double below = (dy - slope * (0.0 - 0.5 * width)) * cos_bank;
    for (int32_t x = 0; x < width; ++x, along += cos_bank, below -= slope * cos_bank) {
      const double u = along / std::max(below, 0.5) * (0.25 * height) / stripe + drift;
      row[x] = (static_cast<int64_t>(std::floor(u)) & 3) == 0 ? kFurrow : ground;
    }
    fill_span(row, sky_from, sky_to, sky);
    if (y >= m_top && y < m_top + side) {
      fill_span(row, std::clamp(m_left, 0, width), std::clamp(m_left + side, 0, width), kMarker);
    }
  }

  // Frame counter: bit b of the frame number as a cell at the bottom-left.
  if (width >= kCounterBits * kCounterCell && height >= kCounterCell) {
    for (int32_t r = 0; r < kCounterCell; ++r) {
      auto* row = reinterpret_cast<uint32_t*>(base + static_cast<int64_t>(r) * pitch);
      for (int32_t b = 0; b < kCounterBits; ++b) {
        fill_span(row, b * kCounterCell, (b + 1) * kCounterCell, ((frame >> b) & 1) ? kOne : kZero);
      }
    }
  }
}

int64_t read_frame_counter(const uint8_t* base, int32_t pitch, int32_t width, int32_t height) {
  if (width < kCounterBits * kCounterCell || height < kCounterCell) return -1;
  // The centre of each cell, so a lossy codec's smear at the cell edges does not matter.
  const auto* row = base + static_cast<int64_t>(kCounterCell / 2) * pitch;
  int64_t n = 0;
  for (int32_t b = 0; b < kCounterBits; ++b) {
    const uint8_t* px = row + 4 * (b * kCounterCell + kCounterCell / 2);
    const int luma = (px[0] + px[1] + px[2]) / 3;
    if (luma > 160)
      n |= int64_t{1} << b;
    else if (luma > 96)
      return -1;
  }
  return n;
}

}  // namespace synth
