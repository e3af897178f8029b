/*
 * Prints a header and then one row per pulse frame, asking the train for each value as it goes and
 * keeping nothing between rows.
 */
#include "synth/widths_csv.h"

#include <cmath>

namespace synth {

void write_widths_csv(std::ostream& out, const PulseTrain& train, double until_us) {
  const int32_t n = train.params().channels;
  out << "pulse_frame,start_us";
  for (int32_t k = 1; k <= n; ++k) out << ",ch" << k;
  out << '\n';
  // Without channels the header stands alone.
  if (n == 0) return;
  for (int64_t f = 0; train.frame_start_us(f) < until_us; ++f) {
    out << f << ',' << std::llround(train.frame_start_us(f));
    for (int32_t k = 1; k <= n; ++k) out << ',' << train.width_us(f, k);
    out << '\n';
  }
}

}  // namespace synth
