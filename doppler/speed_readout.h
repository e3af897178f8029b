// The numbers and the place of the Doppler line, as plain functions.
#pragma once

#include <cstdint>

namespace doppler {

constexpr const char* kDopplerFormat = "Peak: %d. Speed: %d m/s";
// The longest line ("Peak: -2147483648. Speed: -2147483648 m/s") is 41
// characters; room for it and the terminator.
constexpr int32_t kDopplerLineCapacity = 48;
constexpr int32_t kDopplerBaseline = 128;  // text units from the surface's top

// 337 m/s x (1 - ref_bin / peak), truncated toward zero; 0 for a peak of 0.
// Saturates instead of overflowing, so no peak makes the conversion undefined.
int32_t doppler_speed(int32_t ref_bin, int32_t peak);

}  // namespace doppler
