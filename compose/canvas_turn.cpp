/*
 * Carries pixels and panel geometry across a display turn through the same to_stored mapping, so a
 * turned canvas and its turned place agree. turned_frame walks the pixels of the result and looks
 * up the source of each, which leaves no gaps.
 */
#include "compose/canvas_turn.h"

#include <cstring>

#include "host/video_frame.h"

namespace compose {

PVideoFrame turned_frame(const VideoFrame& frame, const base::DisplayOrientation& o) {
  const base::PictureSize stored{frame.GetRowSize() / 4, frame.GetHeight()};
  const base::PictureSize shown = o.displayed_size(stored);
  PVideoFrame out = host::new_frame_rows(4 * shown.width, shown.height);
  // Lines from the top of the picture; RGB32 rows start at its bottom.
  for (int y = 0; y < shown.height; ++y) {
    // Of 360 lines, y = 0 goes to row 359.
    uint8_t* row = out->GetWritePtr() + static_cast<ptrdiff_t>(shown.height - 1 - y) * out->GetPitch();
    for (int x = 0; x < shown.width; ++x) {
      const base::PixelPoint s = o.to_stored(base::PixelPoint{x, y}, stored);
      std::memcpy(row + 4 * x,
                  frame.GetReadPtr() + static_cast<ptrdiff_t>(stored.height - 1 - s.y) * frame.GetPitch() + 4 * s.x, 4);
    }
  }
  return out;
}

PanelGeometry stored_geometry(const PanelGeometry& d, const base::DisplayOrientation& o) {
  // The stored picture's size comes first, since both rects are converted within it.
  const base::PictureSize picture = o.stored_size({d.picture_width, d.picture_height});
  const base::PixelRect canvas = o.to_stored(base::PixelRect{d.left, d.top, d.canvas_width, d.canvas_height}, picture);
  const base::PixelRect visible =
      o.to_stored(base::PixelRect{d.visible.left, d.visible.top, d.visible.width(), d.visible.height()}, picture);
  PanelGeometry s;
  s.picture_width = picture.width;
  s.picture_height = picture.height;
  s.canvas_width = canvas.width;
  s.canvas_height = canvas.height;
  s.left = canvas.x;
  s.top = canvas.y;
  // PixelRect holds a size, PanelRect an exclusive far edge: x = 10 with width 20 becomes left 10,
  // right 30.
  s.visible = {visible.x, visible.y, visible.x + visible.width, visible.y + visible.height};
  return s;
}

}  // namespace compose
