/*
 * Serves a generated flight through the clip interface: the constructor derives vi_ from the
 * parameters, and GetFrame and GetAudio use its lengths to bound their requests. Pictures are
 * painted when asked for. Of the clip's own fields only still_ changes after construction, set by
 * the first GetFrame of a still clip.
 */
#include "synth/synth_clip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "base/audio_span.h"
#include "synth/test_picture.h"

namespace synth {

// audio_ is built from p_.audio because params has been moved from, so p_ must stay declared
// before audio_.
SynthClip::SynthClip(FlightParams params) : p_(std::move(params)), audio_(p_.audio) {
  assert(p_.width > 0 && p_.height > 0 && p_.fps_numerator > 0 && p_.fps_denominator > 0 && p_.seconds > 0.0);
  vi_.width = p_.width;
  vi_.height = p_.height;
  vi_.fps_numerator = p_.fps_numerator;
  vi_.fps_denominator = p_.fps_denominator;
  // The 1e-9 keeps a product that rounds to just under a whole number from losing a frame. 0.02 s
  // at 30/1 gives 0.6, which floors to 0 and is then raised to 1.
  const double frames = std::floor(p_.seconds * p_.fps_numerator / p_.fps_denominator + 1e-9);
  vi_.num_frames = std::max(1, static_cast<int>(frames));
  vi_.pixel_type = CS_BGR32;
  vi_.audio_samples_per_second = p_.audio.rate;
  vi_.sample_type = p_.audio.sample_type;
  vi_.nchannels = p_.audio.channels;
  // Exactly the video's length, so the last frame's audio is all there.
  vi_.num_audio_samples = base::frame_audio_start(vi_.num_frames, p_.audio.rate, p_.fps_numerator, p_.fps_denominator);
}

PVideoFrame SynthClip::GetFrame(int n, IScriptEnvironment* env) {
  if (p_.still_picture && still_) return still_;
  n = std::clamp(n, 0, vi_.num_frames - 1);
  if (p_.still_picture) n = 0;
  PVideoFrame frame = env->NewVideoFrame(vi_);
  const double fps = static_cast<double>(p_.fps_numerator) / p_.fps_denominator;
  paint_test_picture(frame->GetWritePtr(), frame->GetPitch(), vi_.width, vi_.height, n, fps);
  if (p_.still_picture) still_ = frame;
  return frame;
}

void SynthClip::GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment*) {
  const int32_t bps = bytes_per_sample(p_.audio.sample_type);
  auto* out = static_cast<uint8_t*>(buf);
  const auto silence = [&](int64_t frames) {
    for (int64_t i = 0; i < frames * p_.audio.channels; ++i, out += bps) store_silence(p_.audio.sample_type, out);
  };
  // On a long clip, start = -100 and count = 300 give 100 silent sample frames, then 200 from the
  // clip. silence advances out itself; after fill it is advanced by hand.
  const base::PaddedRead read = base::padded_read(start, count, vi_.num_audio_samples);
  silence(read.before);
  if (read.inside > 0) {
    audio_.fill(read.first, read.inside, out);
    out += read.inside * audio_.bytes_per_sample_frame();
  }
  silence(read.after);
}

}  // namespace synth
