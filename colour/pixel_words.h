// RGB32 pixels as 32-bit words (blue in the low byte), read and written
// wherever they lie: a row's pixels need not be aligned to four bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace colour {

// The three colour channels; the fourth byte is not part of a render.
constexpr uint32_t kColourBits = 0x00FFFFFF;

inline uint32_t load_pixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store_pixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace colour
