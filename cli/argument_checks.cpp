/*
 * Each check returns silently on an acceptable value and otherwise throws a UsageError whose text
 * says what was wrong and, for a number, what range to give.
 */
#include "cli/argument_checks.h"

#include "cli/command_errors.h"
#include "media/audio_streams.h"

namespace cli {

void check_text_size(int size, bool zero_draws_nothing) {
  // With zero_draws_nothing false, 0 is refused like -5; with it true, 0 passes and -5 does not.
  const int least = zero_draws_nothing ? 0 : 1;
  if (size >= least) return;
  throw UsageError("--text-size " + std::to_string(size) + ": give the text height in 1/8 pixel, " +
                   (zero_draws_nothing ? "0 (no labels) or more" : "1 or more") + " (128 is 16-pixel text)");
}

void check_fft_exp(int exponent) {
  if (exponent >= kMinFftExp && exponent <= kMaxFftExp) return;
  throw UsageError("--fft-exp " + std::to_string(exponent) + ": give " + std::to_string(kMinFftExp) + " to " +
                   std::to_string(kMaxFftExp) + ", the transform's size as a power of two (12 for 4096)");
}

void check_has_audio(const std::string& path, const std::string& shown) {
  if (!media::list_audio_streams(path).empty()) return;
  // The path is quoted, but a separate description in `shown` goes in as it stands.
  const std::string name = shown.empty() || shown == path ? "'" + path + "'" : shown;
  throw UsageError(name + " has no audio stream; the telemetry is read from the recording's sound");
}

}  // namespace cli
