// The speed of sound the Doppler readout assumes; the synthetic fly-by uses
// the same, so the speed it makes is the one the readout should print.
#pragma once

namespace base {

constexpr double kSpeedOfSound = 337.0;  // m/s

}  // namespace base
