/*
 * Turns a stretch of a clip's first channel into floats and has flyby::analyse_flyby look for
 * passes in them. read_clip_audio does the reading, analyse_clip_audio adds the analysis, and
 * automatic_reference_hz runs both over the whole clip to pick one frequency. Times stay on the
 * clip's own clock because the start of the stretch travels with the samples.
 */
#include "cli/flyby_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/speed_of_sound.h"
#include "cli/channel_clip.h"
#include "cli/command_errors.h"

namespace cli {

ClipSamples read_clip_audio(const PClip& clip, IScriptEnvironment& env, double from_s, double to_s) {
  const VideoInfo& vi = clip->GetVideoInfo();
  if (vi.audio_samples_per_second <= 0 || vi.nchannels <= 0) throw RuntimeFailure("the input has no audio");
  const int rate = vi.audio_samples_per_second;
  // Start rounds down and end rounds up, so a sample partly inside the stretch is kept: 0.5 s to 1
  // s at 48000 Hz reads samples 24000 to 47999.
  const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(from_s * rate)));
  const int64_t end = std::min(vi.num_audio_samples, static_cast<int64_t>(std::ceil(to_s * rate)));
  // A stretch that lies past the audio gives end < first; the floor at 0 keeps that from becoming
  // a huge unsigned size, and the result is empty.
  std::vector<float> samples(static_cast<size_t>(std::max<int64_t>(0, end - first)));
  // In blocks of a second: the interleaved copy of a long clip need not be whole.
  const int bytes = vi.BytesPerAudioSample();
  const float scale = vi.sample_type == SAMPLE_INT8 ? 1.0f / 128.0f : 1.0f / 32768.0f;
  std::vector<uint8_t> block(static_cast<size_t>(rate) * static_cast<size_t>(bytes));
  std::vector<int32_t> mono(static_cast<size_t>(rate));
  for (int64_t at = first; at < end; at += rate) {
    const int64_t n = std::min<int64_t>(rate, end - at);
    clip->GetAudio(block.data(), at, n, &env);
    // The last block may be short: 100000 samples at 48000 Hz come as 48000, 48000 and 4000.
    const std::span<int32_t> out(mono.data(), static_cast<size_t>(n));
    channel_samples(block.data(), vi.nchannels, 0, vi.sample_type, out);
    for (int64_t i = 0; i < n; ++i) samples[static_cast<size_t>(at - first + i)] = static_cast<float>(out[static_cast<size_t>(i)]) * scale;
  }
  // The time is that of the sample really read first, after rounding and clipping, not from_s.
  return {std::move(samples), rate, static_cast<double>(first) / rate};
}

flyby::FlybyAnalysis analyse_clip_audio(const PClip& clip, IScriptEnvironment& env, double from_s, double to_s,
                                        double speed_of_sound) {
  const ClipSamples s = read_clip_audio(clip, env, from_s, to_s);
  return flyby::analyse_flyby(s.samples, s.rate, s.first_time_s, speed_of_sound);
}

double automatic_reference_hz(const PClip& clip, IScriptEnvironment& env, const std::string& shown,
                              std::string& said) {
  const VideoInfo& vi = clip->GetVideoInfo();
  const double seconds = vi.audio_samples_per_second > 0
                             ? static_cast<double>(vi.num_audio_samples) / vi.audio_samples_per_second
                             : 0.0;
  const flyby::FlybyAnalysis a = analyse_clip_audio(clip, env, 0.0, seconds, base::kSpeedOfSound);
  const auto nearest = flyby::pass_nearest(a, seconds / 2);
  // A clip without a pass is an error here, since there is no other frequency to fall back on.
  if (!nearest)
    throw RuntimeFailure("--ref-hz auto: no fly-by in '" + shown +
                         "': no note falls in pitch as a source passes; give the tone's frequency with --ref-hz F");
  const flyby::PassReport& p = a.passes[*nearest];
  const double hz = p.fit.f0.value;  // of the followed harmonic
  char text[240];
  if (p.harmonic == 1)
    std::snprintf(text, sizeof text, "--ref-hz auto: %.2f Hz, the note at rest of the pass closest at %.2f s%s", hz,
                  p.t0.value, p.poor ? " (a poor fit: check it with quorvane flyby)" : "");
  else
    std::snprintf(text, sizeof text,
                  "--ref-hz auto: %.2f Hz, harmonic %d of the %.2f Hz note at rest of the pass closest at %.2f s%s",
                  hz, p.harmonic, p.f0.value, p.t0.value, p.poor ? " (a poor fit: check it with quorvane flyby)" : "");
  said = text;
  return hz;
}

}  // namespace cli
