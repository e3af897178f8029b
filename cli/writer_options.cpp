/*
 * Copies the output options field by field, lets overlay_only decide the writer's alpha setting
 * and passes the interrupt flag by address, not by value.
 */
#include "cli/writer_options.h"

#include "cli/interrupt.h"

namespace cli {

media::WriterOptions writer_options_for(const OutputOptions& options) {
  media::WriterOptions w;
  w.video_codec = options.video_codec;
  w.crf = options.crf;
  w.preset = options.preset;
  w.pixel_format = options.pixel_format;
  w.quiet = options.quiet;
  w.overwrite = options.overwrite;
  w.alpha = options.overlay_only;
  w.cancel = &interrupt_flag();
  return w;
}

}  // namespace cli
