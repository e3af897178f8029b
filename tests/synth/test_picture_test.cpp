/*
 * Checks the painted test picture as raw bytes, four to a pixel: that painting stays inside the
 * given pixels, that the frame number can be read back from the picture, and that neighbouring
 * frames differ.
 */
#include "synth/test_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kGuard = 0xA5;

struct Size {
  int32_t width, height;
};

// Paints into rows with padding and guard rows around them: nothing outside
// width × 4 bytes of each row may change, at any size and time.
TEST(TestPicture, WritesOnlyItsPixelsAtAnySize) {
  const Size sizes[] = {{1, 1}, {2, 3}, {7, 5}, {159, 8}, {160, 8}, {161, 9}, {720, 576}, {1921, 1081}};
  for (const Size& s : sizes) {
    for (int64_t frame : {0, 1, 37, 450, 1000000}) {
      // The 36 spare bytes per row are padding. With one extra row above and one below, a stray
      // write in any direction hits a guard byte.
      const int32_t pitch = s.width * 4 + 36;
      std::vector<uint8_t> buf(static_cast<size_t>(pitch) * (s.height + 2), kGuard);
      uint8_t* base = buf.data() + pitch;
      synth::paint_test_picture(base, pitch, s.width, s.height, frame, 25.0);
      for (int32_t r = -1; r <= s.height; ++r) {
        const uint8_t* row = base + static_cast<int64_t>(r) * pitch;
        // The rows -1 and s.height are guards from their first byte; in picture rows the guard
        // begins after the last pixel.
        const int32_t from = (r < 0 || r == s.height) ? 0 : s.width * 4;
        for (int32_t b = from; b < pitch; ++b) {
          ASSERT_EQ(row[b], kGuard) << s.width << "x" << s.height << " frame " << frame << " row " << r << " byte "
                                    << b;
        }
      }
    }
  }
}

TEST(TestPicture, CounterReadsBackAndTheFourthByteIsZero) {
  const int32_t w = 320, h = 180, pitch = w * 4;
  std::vector<uint8_t> buf(static_cast<size_t>(pitch) * h);
  // 1023, 524287 and 1048575 are 10, 19 and 20 one bits, so a lost high bit changes the number
  // read back.
  for (int64_t frame : {0, 1, 2, 1023, 524287, 1048575}) {
    synth::paint_test_picture(buf.data(), pitch, w, h, frame, 30.0);
    EXPECT_EQ(synth::read_frame_counter(buf.data(), pitch, w, h), frame);
  }
  for (size_t i = 3; i < buf.size(); i += 4) ASSERT_EQ(buf[i], 0);
  EXPECT_EQ(synth::read_frame_counter(buf.data(), pitch, 100, h), -1) << "too narrow for a counter";
}

TEST(TestPicture, ThePictureMoves) {
  const int32_t w = 256, h = 144, pitch = w * 4;
  std::vector<uint8_t> a(static_cast<size_t>(pitch) * h), b(a.size());
  synth::paint_test_picture(a.data(), pitch, w, h, 10, 25.0);
  synth::paint_test_picture(b.data(), pitch, w, h, 11, 25.0);
  // Away from the counter, the horizon, the furrows and the marker change.
  size_t changed = 0;
  // Starts 16 rows into the buffer, so a changed counter alone cannot pass the test. More than
  // 1474 of the 147456 bytes must differ.
  for (size_t i = static_cast<size_t>(pitch) * 16; i < a.size(); ++i) changed += a[i] != b[i];
  EXPECT_GT(changed, a.size() / 100);
}

}  // namespace
