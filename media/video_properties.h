// What a player or an editor reads of a video stream besides its pixels: the
// colour tags, the orientation, the field order, the pixel shape and the
// file's creation time. The source clip reads them; the writer tags its
// output with them, so a render changes only the pixels the overlay draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace media {

struct VideoProperties {
  // Colour tags as FFmpeg numbers them (its AVColorSpace, AVColorRange,
  // AVColorPrimaries, AVColorTransferCharacteristic and AVChromaLocation;
  // 2 is "unspecified" for the first and the last two of these, 0 for range
  // and siting).
  int matrix = 2;
  int range = 0;
  int primaries = 2;
  int transfer = 2;
  int siting = 0;
  // The decoded pixel format's name ("yuv420p10le", "bgr0"); empty when unknown.
  std::string pixel_format;
  // The display matrix (rotation, flips), nine 16.16 / 2.30 fixed-point words.
  std::optional<std::array<int32_t, 9>> display_matrix;
  int field_order = 0;  // AVFieldOrder: 0 unknown, 1 progressive, 2..5 interlaced
  int sar_num = 0;      // sample aspect ratio; 0 unknown
  int sar_den = 1;
  std::string creation_time;  // the container's, as it stands; empty when it has none
};

}  // namespace media
