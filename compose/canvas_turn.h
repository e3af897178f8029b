// Turning canvases between the picture as stored and as displayed (a video's
// display matrix, base/display_orientation.h): the module draws a panel
// upright on a canvas of the displayed picture, and the drawing is laid on
// the stored picture, whose turn the player undoes.
#pragma once

#include "base/display_orientation.h"
#include "compose/panel_placement.h"
#include "filter/host_interface.h"

namespace compose {

// The RGB32 picture of `frame` (bottom line first) as orientation `o` shows
// it: a new frame of o.displayed_size, whose displayed pixel d is the
// frame's pixel o.to_stored(d). With o.inverse() the turn goes back.
PVideoFrame turned_frame(const VideoFrame& frame, const base::DisplayOrientation& o);

// A panel placed on the displayed picture, as it lies on the stored one: its
// canvas turned back, at the stored place of the same pixels.
PanelGeometry stored_geometry(const PanelGeometry& displayed, const base::DisplayOrientation& o);

}  // namespace compose
