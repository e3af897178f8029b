/*
 * Picks one frame rate from the two that FFmpeg reports for a stream.
 */
#include "media/frame_rate.h"

#include <cmath>

namespace media {

AVRational stream_frame_rate(const AVStream* s) {
  const AVRational avg = s->avg_frame_rate;
  const AVRational r = s->r_frame_rate;
  const bool avg_ok = avg.num > 0 && avg.den > 0;
  const bool r_ok = r.num > 0 && r.den > 0;
  // 2997/100 against 30000/1001 differs by about one millionth, so 30000/1001 is returned.
  if (avg_ok && r_ok && av_cmp_q(avg, r) != 0 && std::abs(av_q2d(avg) / av_q2d(r) - 1.0) < 0.001) return r;
  if (avg_ok) return avg;
  if (r_ok) return r;
  return AVRational{25, 1};
}

}  // namespace media
