// Reference-counted frames in plain memory, the core's own VideoFrame.
#pragma once

#include "filter/host_interface.h"

namespace host {

// A frame of vi's format, its content undefined: vi.RowSize() bytes of picture per row, vi.height rows. Row starts are
// aligned to max(align, 16) bytes (a power of two) and the pitch is a multiple of that, never below 16.
// The frame is just rows; which row is the top of the picture is the user's convention (RGB32 keeps the
// bottom line first). Throws AvisynthError for a negative size or an alignment that is not a power of two.
PVideoFrame new_frame(const VideoInfo& vi, int align = 16);

// The same for a bare row size in bytes and a row count.
PVideoFrame new_frame_rows(int row_size, int height, int align = 16);

// new_frame with every byte, padding included, set to 0.
PVideoFrame zeroed_frame(const VideoInfo& vi);

// A new frame, held only by the caller, holding the same picture as frame (row size and height alike).
PVideoFrame copy_frame(const VideoFrame& frame);

}  // namespace host
