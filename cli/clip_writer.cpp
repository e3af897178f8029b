/*
 * Settles the frame range, checks the outputs, opens a writer for the clip's format, then fetches
 * each selected frame with its audio and passes both on. The loop counts input frames, and the
 * timeline turns each into the clip frame that stands for it. Failures leave as exceptions, and an
 * interrupt takes precedence over a media error. The truncation warning and the summary come only
 * after the writer has finished.
 */
#include "cli/clip_writer.h"

#include <cstdio>

#include "cli/command_errors.h"
#include "cli/frame_audio.h"
#include "cli/interrupt.h"
#include "cli/output_checks.h"
#include "cli/progress.h"
#include "cli/write_messages.h"
#include "cli/writer_options.h"
#include "media/media_error.h"
#include "media/writer.h"

namespace cli {

void write_clip(const PClip& clip, IScriptEnvironment& env, const OutputOptions& options, const ClipSource& source) {
  // These names bind by position, so they must keep the member order of ClipSource: a member added
  // or moved there has to be added or moved here.
  const auto& [input, decoded, kept, origins, audio_clip, frame_done, timing] = source;
  const VideoInfo& vi = clip->GetVideoInfo();
  if (vi.num_frames <= 0 || !vi.HasVideo()) throw RuntimeFailure("the clip to write has no frames");
  if (!vi.IsRGB32()) throw RuntimeFailure("the clip to write is not RGB32; its frames cannot be written");
  const bool retimed = timing.variable();
  const base::FrameTimeline timeline =
      retimed ? *timing.timeline : base::FrameTimeline::constant(vi.num_frames, vi.fps_numerator, vi.fps_denominator);
  const FrameRange range = select_frames(options, timeline);
  const int count = range.last - range.first + 1;
  check_clip_outputs(options.output, range, input, options.overwrite);
  if (const auto note = selection_note(options, range, timeline); note && !options.quiet)
    std::fprintf(stderr, "%s\n", note->c_str());

  IClip& audio_source = audio_clip ? *audio_clip : *clip;
  // Must describe what audio_source delivers: the selected frame count, and the other clip's
  // sample format when the audio comes from there.
  VideoInfo out = vi;
  out.num_frames = count;
  if (audio_clip) {
    const VideoInfo& a = audio_clip->GetVideoInfo();
    out.audio_samples_per_second = a.audio_samples_per_second;
    out.sample_type = a.sample_type;
    out.nchannels = a.nchannels;
    out.num_audio_samples = a.num_audio_samples;
  }
  media::WriterOptions writer_options = writer_options_for(options);
  writer_options.input = kept;
  if (retimed && writer_options.input) writer_options.input->timeline = timing.timeline;
  std::unique_ptr<media::Writer> writer = media::Writer::create(options.output, out, range.first, writer_options);
  if (const std::string left_out = writer->left_out(); !left_out.empty())
    std::fprintf(stderr, "quorvane: warning: %s\n", left_out.c_str());

  // A file that keeps the input's own audio is given none: decoding it
  // again here would cost time and its buffer, for nothing written.
  const bool takes_audio = writer->takes_audio();
  FrameAudio audio(out, retimed ? &timeline : nullptr);
  Progress progress(count, options.quiet);
  int written = 0;
  try {
    for (int n = range.first; n <= range.last; ++n) {
      if (interrupted()) throw interrupted_failure(options.output);
      const int clip_frame = timeline.grid_frame(n);
      if (timing.making) timing.making(n);
      PVideoFrame frame = clip->GetFrame(clip_frame, &env);
      if (decoded) {
        // Asked after GetFrame, since fetching the frame may be what meets the end. With frames 10
        // to 19 selected and 15 real ones, n = 15 ends the loop with 5 written, fewer than count,
        // so the warning below follows.
        const int real = decoded();
        if (real >= 0 && n >= real) break;  // the input is shorter than it claims
      }
      if (frame_done) frame_done(n, clip_frame);
      writer->write(std::move(frame), takes_audio ? audio.read(audio_source, n, env) : std::vector<uint8_t>{},
                    origins ? origins(n) : media::FrameOrigin{});
      ++written;
      progress.update(written);
    }
    // Happens when the real end lies at or before the first selected frame; throwing here means
    // finish() is not called for an output without frames.
    if (written == 0) throw nothing_decoded_failure(input, range.first);
    // Catches an interrupt that came during the last frame, after the loop's own check.
    if (interrupted()) throw interrupted_failure(options.output);
    writer->finish();
  } catch (const media::MediaError&) {
    // The writer stops on the interrupt too; say what happened, not how it surfaced.
    if (interrupted()) throw interrupted_failure(options.output);
    throw;
  }
  progress.clear();
  if (written < count) warn_truncated(input, range.first, written, timeline.frames());
  if (!options.quiet) report_written(options.output, written, vi, writer->description(), retimed);
}

}  // namespace cli
