#include "cli/render_pipeline.h"

#include <cstdio>
#include <vector>

#include "cli/command_errors.h"
#include "cli/interrupt.h"
#include "cli/output_checks.h"
#include "cli/plugin_loader.h"
#include "cli/progress.h"
#include "media/media_error.h"
#include "media/source_clip.h"
#include "media/writer.h"

namespace cli {

namespace {

// First sample frame of frame n: n * rate * fps_den / fps_num, in 64 bits.
int64_t audio_start(const VideoInfo& vi, int64_t n) {
  return n * vi.audio_samples_per_second * vi.fps_denominator / vi.fps_numerator;
}

std::string rate_text(const VideoInfo& vi) {
  return std::to_string(vi.fps_numerator) + "/" + std::to_string(vi.fps_denominator);
}

}  // namespace

PClip expect_clip(const AVSValue& value, const std::string& function) {
  if (!value.IsClip() || !value.AsClip())
    throw RuntimeFailure(function + " returned no clip; give a function that makes a clip");
  return value.AsClip();
}

void write_clip(const PClip& clip, IScriptEnvironment& env, const OutputOptions& options, const std::string& input,
                media::SourceClip* source) {
  const VideoInfo& vi = clip->GetVideoInfo();
  if (vi.num_frames <= 0 || !vi.HasVideo()) throw RuntimeFailure("the clip to write has no frames");
  if (!vi.IsRGB32()) throw RuntimeFailure("the clip to write is not RGB32; its frames cannot be written");
  const FrameRange range = parse_frame_range(options.frames, vi.num_frames);
  const int count = range.last - range.first + 1;
  if (media::writes_pictures(options.output) && !media::writes_picture_sequence(options.output) && count != 1)
    throw UsageError("'" + options.output + "' holds one picture but the clip has " + std::to_string(count) +
                     " frames; pick one with --frames N:N or name a sequence like frame_%05d.png");
  check_outputs(media::output_paths(options.output, range.first, range.last), input, options.overwrite);

  VideoInfo out = vi;
  out.num_frames = count;
  media::WriterOptions writer_options;
  writer_options.video_codec = options.video_codec;
  writer_options.crf = options.crf;
  writer_options.preset = options.preset;
  writer_options.overwrite = options.overwrite;
  writer_options.cancel = &interrupt_flag();
  std::unique_ptr<media::Writer> writer = media::Writer::create(options.output, out, range.first, writer_options);

  const int frame_bytes = vi.HasAudio() ? vi.BytesPerAudioSample() : 0;
  Progress progress(count, options.quiet);
  const std::string interrupted_text = "interrupted; '" + options.output + "' was not written";
  int written = 0;
  try {
    for (int n = range.first; n <= range.last; ++n) {
      if (interrupted()) throw RuntimeFailure(interrupted_text);
      PVideoFrame frame = clip->GetFrame(n, &env);
      if (source) {
        const int decoded = source->decoded_frame_count();
        if (decoded >= 0 && n >= decoded) break;  // the input is shorter than it claims
      }
      std::vector<uint8_t> audio;
      if (frame_bytes > 0) {
        const int64_t a0 = audio_start(vi, n), a1 = audio_start(vi, n + 1);
        audio.resize(static_cast<size_t>((a1 - a0) * frame_bytes));
        if (a1 > a0) clip->GetAudio(audio.data(), a0, a1 - a0, &env);
      }
      writer->write(std::move(frame), std::move(audio));
      ++written;
      progress.update(written);
    }
    if (written == 0)
      throw RuntimeFailure("no frame of '" + input + "' could be decoded from frame " + std::to_string(range.first) +
                           " on; the file may be damaged");
    if (interrupted()) throw RuntimeFailure(interrupted_text);
    writer->finish();
  } catch (const media::MediaError&) {
    // The writer stops on the interrupt too; say what happened, not how it surfaced.
    if (interrupted()) throw RuntimeFailure(interrupted_text);
    throw;
  }
  progress.clear();
  if (written < count)
    std::fprintf(stderr,
                 "quorvane: warning: '%s' ends after frame %d although it claims %d frames; wrote frames %d:%d\n",
                 input.c_str(), range.first + written - 1, vi.num_frames, range.first, range.first + written - 1);
  if (!options.quiet)
    std::fprintf(stderr, "wrote %s: %d frame%s, %dx%d, %s fps, %s\n", options.output.c_str(), written,
                 written == 1 ? "" : "s", vi.width, vi.height, rate_text(vi).c_str(), writer->description().c_str());
}

void render(const RenderOptions& options, const FilterBuilder& build) {
  Handle<media::SourceClip> source = media::SourceClip::open(options.input);
  // Declared before the clip, released after it: the clip runs the module's code.
  LoadedPlugin plugin = load_plugin(options.plugin);
  PClip clip = build(*plugin.env, PClip(source.get()));
  write_clip(clip, *plugin.env, options, options.input, source.get());
}

}  // namespace cli
