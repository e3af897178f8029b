// The filter's side of the peak search: the one-entry cache, the window fetch
// and the transform count; the search itself is search_peak.
#include "doppler/peak_search.h"
#include "filter/telemetry_overlay.h"

namespace filter {

int32_t TelemetryOverlay::find_peak_bin(int32_t n, IScriptEnvironment* env) {
  // Too early for a full window: show the reference bin, leave the cache alone.
  if (n < window_lead) return ref_bin;
  if (n == last_frame) return peak_bin;

  read_window(n, env);
  const doppler::PeakSearch found = doppler::search_peak(samples(), fft_size, ref_bin);

  last_frame = n;
  peak_bin = found.peak;
  return peak_bin;
}

}  // namespace filter
