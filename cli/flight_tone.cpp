#include "cli/flight_tone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>

#include "base/speed_of_sound.h"
#include "base/window_samples.h"
#include "cli/command_errors.h"
#include "cli/reference_bin.h"
#include "doppler/peak_searcher.h"
#include "filter/audio_window.h"
#include "host/script_environment.h"

namespace cli {

namespace {

// Frames first..last of the readout, each transform from the kept samples
// (silence past their end).
void read_peaks(const std::vector<int16_t>& samples, const filter::AudioWindow& w, const VideoInfo& vi, int32_t fft_exp,
                int32_t ref_bin, int first, int last, std::vector<int32_t>& peak) {
  const int32_t size = int32_t{1} << fft_exp;
  doppler::PeakSearcher searcher(size);
  std::vector<int16_t> window(static_cast<size_t>(size));
  for (int n = first; n <= last; ++n) {
    const int64_t start = w.start(n, vi);
    for (int32_t i = 0; i < size; ++i) {
      const int64_t at = start + i;
      window[static_cast<size_t>(i)] = at >= 0 && at < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(at)] : 0;
    }
    const base::WindowSamples view{reinterpret_cast<const uint8_t*>(window.data()), size, 2, 0, true};
    peak[static_cast<size_t>(n)] = searcher.search(view, ref_bin).peak;
  }
}

// The readout of every frame of `vi` with `ref_bin`, on up to `threads` threads.
std::vector<int32_t> readout(const ToneFindings& found, const VideoInfo& vi, int32_t fft_exp, int32_t ref_bin,
                             int threads) {
  // The module's window for a clip of this rate: one channel, as the command gives it.
  VideoInfo one = vi;
  one.audio_samples_per_second = found.rate;
  one.nchannels = 1;
  one.sample_type = SAMPLE_INT16;
  host::ScriptEnvironment env;
  const filter::AudioWindow w = filter::size_window(one, true, fft_exp, &env);
  const int frames = std::max(vi.num_frames, 0);
  std::vector<int32_t> peak(static_cast<size_t>(frames), ref_bin);
  const int first = std::min(w.lead, frames);
  const int count = frames - first;
  const int workers = std::clamp(threads, 1, std::max(count / 64, 1));
  std::vector<std::jthread> pool;
  for (int k = 0; k < workers; ++k) {
    const int a = first + static_cast<int>(int64_t{count} * k / workers);
    const int b = first + static_cast<int>(int64_t{count} * (k + 1) / workers) - 1;
    pool.emplace_back([&, a, b] { read_peaks(found.samples, w, one, fft_exp, ref_bin, a, b, peak); });
  }
  pool.clear();  // joins
  return peak;
}

std::optional<int32_t> bin_near(double hz, int rate, int32_t fft_exp) {
  try {
    return reference_bin(hz, rate, fft_exp).bin;
  } catch (const UsageError&) {
    return std::nullopt;  // no bin of the transform stands near it
  }
}

}  // namespace

FlightTone read_flight_tone(const ToneFindings& found, int stream, const VideoInfo& vi, int threads) {
  FlightTone tone;
  tone.stream = stream;
  tone.channel = found.channel;
  tone.rate = found.rate;
  tone.fft_exp = std::clamp(static_cast<int32_t>(std::lround(std::log2(found.rate / 6.0))), 8, 16);
  const std::vector<int16_t>& samples = found.samples;

  // The readout with the survey's frequency is made while the fly-by is
  // analysed: for a steady note it is the one kept.
  const std::optional<int32_t> guess_bin = bin_near(found.hz, found.rate, tone.fft_exp);
  std::vector<int32_t> guess;
  {
    std::jthread guessing;
    if (guess_bin)
      guessing = std::jthread([&] { guess = readout(found, vi, tone.fft_exp, *guess_bin, std::max(threads - 1, 1)); });
    std::vector<float> heard(samples.size());
    const float scale = found.eight_bit ? 1.0f / 128.0f : 1.0f / 32768.0f;
    for (size_t i = 0; i < samples.size(); ++i) heard[i] = static_cast<float>(samples[i]) * scale;
    tone.flyby = flyby::analyse_flyby(heard, found.rate, 0.0, base::kSpeedOfSound);
  }

  char text[200];
  const double seconds = static_cast<double>(samples.size()) / std::max(found.rate, 1);
  if (const auto nearest = flyby::pass_nearest(tone.flyby, seconds / 2)) {
    const flyby::PassReport& p = tone.flyby.passes[*nearest];
    tone.ref_hz = p.fit.f0.value;  // of the followed harmonic, the strongest
    std::snprintf(text, sizeof text, "the note at rest of the pass closest at %.2f s%s", p.t0.value,
                  p.harmonic == 1 ? "" : (" (harmonic " + std::to_string(p.harmonic) + ")").c_str());
  } else {
    tone.ref_hz = found.hz;
    std::snprintf(text, sizeof text, "the strongest frequency of the channel (no pass found)");
  }
  tone.reference = text;

  const std::optional<int32_t> bin = bin_near(tone.ref_hz, found.rate, tone.fft_exp);
  if (!bin) return tone;  // no readout
  tone.ref_bin = *bin;
  tone.peak = bin == guess_bin ? std::move(guess) : readout(found, vi, tone.fft_exp, tone.ref_bin, threads);
  return tone;
}

}  // namespace cli
