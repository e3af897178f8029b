// The command line's checks of what it hands the module: a mistake that the
// module would refuse with its own words (exit 1), or take and draw nothing,
// is a usage error here (exit 2) naming the option. `run` skips them, since
// there the call is the user's and the module's messages are the answer.
#pragma once

#include <string>

namespace cli {

// The exponents the Doppler function takes.
constexpr int kMinFftExp = 1, kMaxFftExp = 20;

// --text-size N: 0 draws no labels where `zero_draws_nothing`, else a height of 1 or more.
void check_text_size(int size, bool zero_draws_nothing);

// --fft-exp E: from 1 to 20.
void check_fft_exp(int exponent);

// The module reads its telemetry from the audio; `shown` names the input in the message
// where it is not the path (standard input).
void check_has_audio(const std::string& path, const std::string& shown);

}  // namespace cli
