#include "media/pass_through.h"

#include <algorithm>
#include <atomic>
#include <cstring>


namespace media {

namespace {

bool full_range_picture(const AVFrame* f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  return known_or(f->color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED) == AVCOL_RANGE_JPEG ||
         (d && std::strncmp(d->name, "yuvj", 4) == 0);
}

}  // namespace

bool format_passes_through(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && (d->flags & AV_PIX_FMT_FLAG_PLANAR) &&
         !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM));
}

bool can_pass_through(const AVFrame* decoded, AVPixelFormat format, int width, int height, bool full_range) {
  if (!decoded || decoded->format != format || decoded->width != width || decoded->height != height) return false;
  return format_passes_through(format) && full_range_picture(decoded) == full_range;
}

namespace {

// Block rows compared, then filled, as one: 32 lines of two 1080p RGB32
// pictures fit a core's own cache.
constexpr int kChunkRows = 16;

// One plane's share of a block: its bytes a sample and how its columns and
// lines scale from the picture's.
struct PlaneLayout {
  int plane, step, shift_x, shift_y;
};

// The planes of a planar format, each once (NV12's U and V share one).
int plane_layouts(const AVFrame* f, PlaneLayout (&out)[4]) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  int n = 0;
  for (int c = 0; c < d->nb_components && n < 4; ++c) {
    const AVComponentDescriptor& comp = d->comp[c];
    if (comp.offset != 0) continue;
    const bool chroma = c == 1 || c == 2;
    out[n++] = PlaneLayout{comp.plane, comp.step, chroma ? d->log2_chroma_w : 0, chroma ? d->log2_chroma_h : 0};
  }
  return n;
}

// Copies pixels [x0, x1) of top-down lines [y0, y1) from one picture to the
// other, in every plane, the chroma columns and lines they touch rounded out.
void copy_area(const AVFrame* from, AVFrame* to, const PlaneLayout* planes, int count, int x0, int x1, int y0,
               int y1) {
  for (int i = 0; i < count; ++i) {
    const PlaneLayout& p = planes[i];
    const int cx0 = x0 >> p.shift_x, cx1 = -((-x1) >> p.shift_x);
    const int cy0 = y0 >> p.shift_y, cy1 = -((-y1) >> p.shift_y);
    const size_t bytes = static_cast<size_t>(cx1 - cx0) * p.step;
    const ptrdiff_t from_pitch = from->linesize[p.plane], to_pitch = to->linesize[p.plane];
    const uint8_t* src = from->data[p.plane] + cy0 * from_pitch + static_cast<ptrdiff_t>(cx0) * p.step;
    uint8_t* dst = to->data[p.plane] + cy0 * to_pitch + static_cast<ptrdiff_t>(cx0) * p.step;
    for (int y = cy0; y < cy1; ++y, src += from_pitch, dst += to_pitch) std::memcpy(dst, src, bytes);
  }
}

}  // namespace

void copy_run(const AVFrame* from, AVFrame* to, const colour::BlockRun& run) {
  PlaneLayout planes[4];
  const int count = plane_layouts(to, planes);
  copy_area(from, to, planes, count, run.x0, run.x1, run.y0, run.y1);
}

void assemble_pass_through(const PassThroughInput& in, AVFrame* out, colour::ChangedBlocks& changed,
                           const RunConverter& convert, ParallelBands& bands) {
  const AVFrame* decoded = in.decoded;
  const int width = out->width, height = out->height;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(out->format));
  const int log2_w = d->log2_chroma_w, log2_h = d->log2_chroma_h;
  changed.log2_w = log2_w;
  changed.log2_h = log2_h;
  changed.columns = (width + (1 << log2_w) - 1) >> log2_w;
  changed.rows = (height + (1 << log2_h) - 1) >> log2_h;
  changed.flags.resize(static_cast<size_t>(changed.columns) * changed.rows);
  PlaneLayout planes[4];
  const int plane_count = plane_layouts(out, planes);
  std::atomic<int> total{0};
  // The block rows and columns the pictures can differ in: all, or those the
  // area reaches.
  int row_begin = 0, row_end = changed.rows, column_begin = 0, column_end = changed.columns;
  if (const auto& a = in.differs_within) {
    row_begin = std::clamp(a->y0 >> log2_h, 0, changed.rows);
    row_end = std::clamp((a->y1 + (1 << log2_h) - 1) >> log2_h, row_begin, changed.rows);
    column_begin = std::clamp(a->x0 >> log2_w, 0, changed.columns);
    column_end = std::clamp((a->x1 + (1 << log2_w) - 1) >> log2_w, column_begin, changed.columns);
  }
  const int x_begin = column_begin << log2_w, x_end = std::min(width, column_end << log2_w);
  // Bands of block rows: each row is compared and then filled while its
  // lines are still in the cache.
  bands.run(changed.rows, [&](int first, int last) {
    int found = 0;
    // Chunks of rows, the last first: each chunk is compared bottom row
    // first and then filled top row first, so the RGB32 pictures (bottom
    // line first) and the planes (top line first) are both walked in memory
    // order, which the processor's prefetching follows best, while the
    // chunk's lines are still in the cache for the converter.
    for (int chunk_end = last; chunk_end > first; chunk_end -= kChunkRows) {
      const int chunk_begin = std::max(first, chunk_end - kChunkRows);
      int counts[kChunkRows];
      for (int r = chunk_end - 1; r >= chunk_begin; --r) {
        uint8_t* flags = changed.flags.data() + static_cast<size_t>(r) * changed.columns;
        std::memset(flags, 0, changed.columns);
        counts[r - chunk_begin] = 0;
        if (r < row_begin || r >= row_end || x_begin >= x_end) continue;
        // The columns of the area, compared as a picture of their own.
        counts[r - chunk_begin] = colour::mark_changed_row(
            in.module + 4 * static_cast<ptrdiff_t>(x_begin), in.module_pitch,
            in.given + 4 * static_cast<ptrdiff_t>(x_begin), in.given_pitch, x_end - x_begin, height, r << log2_h,
            std::min(height, (r + 1) << log2_h), log2_w, flags + column_begin);
        found += counts[r - chunk_begin];
      }
      for (int r = chunk_begin; r < chunk_end; ++r) {
        const int y0 = r << log2_h, y1 = std::min(height, (r + 1) << log2_h);
        if (counts[r - chunk_begin] == 0) {
          copy_area(decoded, out, planes, plane_count, 0, width, y0, y1);
          continue;
        }
        const uint8_t* flags = changed.flags.data() + static_cast<size_t>(r) * changed.columns;
        for (int c = 0; c < changed.columns;) {
          const uint8_t kind = flags[c];
          const int start = c;
          while (c < changed.columns && flags[c] == kind) ++c;
          const int x0 = start << log2_w, x1 = std::min(width, c << log2_w);
          if (!kind)
            copy_area(decoded, out, planes, plane_count, x0, x1, y0, y1);
          else if (convert)
            convert(colour::BlockRun{x0, x1, y0, y1});
        }
      }
    }
    total += found;
  });
  changed.changed = total;
}

}  // namespace media
