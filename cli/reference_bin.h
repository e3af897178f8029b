// --ref-hz: a tone's frequency as the Doppler function's reference bin. Bin k
// of an N-point transform at rate R stands for k * R / N Hz, so one bin
// number means another frequency at 44.1 kHz than at 48 kHz.
#pragma once

#include <optional>
#include <string>

namespace cli {

struct ReferenceBin {
  int bin = 0;
  double bin_hz = 0;  // the frequency that bin stands for
};

// The bin nearest to `hz` for audio at `rate` Hz and a transform of
// 2^fft_exp points. Throws UsageError when no bin from 1 up to below half
// the transform stands near it.
ReferenceBin reference_bin(double hz, int rate, int fft_exp);

// A --ref-bin as given: 1 or more. -1 is how the Doppler function is told to
// draw a pulse mode, so it throws UsageError(`minus_one`), which says what
// the command would give instead; 0 and other negative bins leave the peak
// search no bins at all, and throw too.
void check_ref_bin(int bin, const std::string& minus_one);

// --ref-hz as given: a frequency in Hz, or "auto" (nullopt), which takes the
// note at rest of the clip's fly-by (flyby_audio.h). Throws UsageError for
// anything else.
std::optional<double> parse_ref_hz(const std::string& text);

// "--ref-hz 1000: bin 93 (1001.29 Hz at 44100 Hz, 4096-point transform)"
std::string describe_reference_bin(double hz, int rate, int fft_exp, const ReferenceBin& bin);

}  // namespace cli
