/*
 * Converts a tone's frequency to the nearest transform bin and checks the values given for
 * --ref-hz and --ref-bin.
 */
#include "cli/reference_bin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/command_errors.h"

namespace cli {

namespace {

std::string hz_text(double hz, const char* format = "%.6g") {
  char text[64];
  std::snprintf(text, sizeof text, format, hz);
  return text;
}

}  // namespace

ReferenceBin reference_bin(double hz, int rate, int fft_exp) {
  // isfinite() is needed for NaN, which would pass each comparison here and reach lround().
  if (!std::isfinite(hz) || hz <= 0) throw UsageError("--ref-hz " + hz_text(hz) + " is not a frequency; give Hz above 0");
  const double size = std::ldexp(1.0, fft_exp);
  const double step = rate / size;
  if (hz >= rate / 2.0)
    throw UsageError("--ref-hz " + hz_text(hz) + " is not below " + hz_text(rate / 2.0) +
                     " Hz, half the audio rate of " + std::to_string(rate) + " Hz; no such tone is in the audio");
  // At 48000 Hz with fft_exp 12 the step is 48000 / 4096 = 11.71875 Hz, so 1000 Hz is 85.33 steps:
  // bin 85, at 996.09 Hz. Anything under half a step rounds to 0 and is refused.
  const long bin = std::lround(hz / step);
  if (bin < 1)
    throw UsageError("--ref-hz " + hz_text(hz) + " lies below bin 1 (" + hz_text(step, "%.2f") + " Hz at " +
                     std::to_string(rate) + " Hz with a " + hz_text(size) + "-point transform); use a larger --fft-exp");
  return {static_cast<int>(bin), static_cast<double>(bin) * step};
}

std::optional<double> parse_ref_hz(const std::string& text) {
  if (text == "auto") return std::nullopt;
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "440Hz" is refused. Empty text needs its own test, as its
  // end is also its start. Negative numbers and "inf" pass here and are left to reference_bin().
  if (text.empty() || end != text.c_str() + text.size())
    throw UsageError("--ref-hz '" + text + "' is not a frequency; give Hz above 0, or auto to take it from a fly-by");
  return hz;
}

void check_ref_bin(int bin, const std::string& minus_one) {
  // The caller words the message for -1; other values below 1 share the one that follows.
  if (bin == -1) throw UsageError(minus_one);
  if (bin < 1)
    throw UsageError("--ref-bin " + std::to_string(bin) +
                     " leaves no bins to search; give the tone's bin at rest, 1 or more, or --ref-hz F");
}

std::string describe_reference_bin(double hz, int rate, int fft_exp, const ReferenceBin& bin) {
  char text[160];
  std::snprintf(text, sizeof text, "--ref-hz %s: bin %d (%.2f Hz at %d Hz, %.0f-point transform)", hz_text(hz).c_str(),
                bin.bin, bin.bin_hz, rate, std::ldexp(1.0, fft_exp));
  return text;
}

}  // namespace cli
