#include "media/pass_through.h"

#include <cstring>

#include "media/media_error.h"

namespace media {

namespace {

bool full_range_picture(const AVFrame* f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  return f->color_range == AVCOL_RANGE_JPEG || (d && std::strncmp(d->name, "yuvj", 4) == 0);
}

}  // namespace

bool can_pass_through(const AVFrame* decoded, AVPixelFormat format, int width, int height, bool full_range) {
  if (!decoded || decoded->format != format || decoded->width != width || decoded->height != height) return false;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (!d || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) ||
      (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
    return false;
  return full_range_picture(decoded) == full_range;
}

void copy_run(const AVFrame* from, AVFrame* to, const BlockRun& run) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(to->format));
  for (int c = 0; c < d->nb_components; ++c) {
    const AVComponentDescriptor& comp = d->comp[c];
    // One copy per plane: the component that starts it (NV12's U and V share one).
    if (comp.offset != 0) continue;
    const bool chroma = c == 1 || c == 2;
    const int sw = chroma ? d->log2_chroma_w : 0, sh = chroma ? d->log2_chroma_h : 0;
    const int x0 = run.x0 >> sw, x1 = -((-run.x1) >> sw);  // the chroma columns the run covers, rounded out
    const int y0 = run.y0 >> sh, y1 = -((-run.y1) >> sh);
    const size_t bytes = static_cast<size_t>(x1 - x0) * comp.step;
    for (int y = y0; y < y1; ++y)
      std::memcpy(to->data[comp.plane] + static_cast<ptrdiff_t>(y) * to->linesize[comp.plane] +
                      static_cast<ptrdiff_t>(x0) * comp.step,
                  from->data[comp.plane] + static_cast<ptrdiff_t>(y) * from->linesize[comp.plane] +
                      static_cast<ptrdiff_t>(x0) * comp.step,
                  bytes);
  }
}

void assemble_picture(const PassThrough& pass, AVFrame* out, const RunConverter& convert) {
  if (av_frame_copy(out, pass.decoded.get()) < 0) throw MediaError("cannot copy a decoded picture");
  for (const BlockRun& run : block_runs(pass.changed, out->width, out->height)) convert(run);
}

}  // namespace media
