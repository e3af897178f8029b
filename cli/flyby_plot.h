// --plot: the spectrogram of the passes with the tracked note and the fitted
// curve over it, axes in seconds and Hz, so that a pilot can see whether the
// fit follows the note. Drawn into plain memory; written as PNG through the
// media writer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flyby/flyby_analysis.h"

namespace cli {

struct PlotImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, the top line first
};

// `samples` start at `first_time_s`; the analysis was made of them.
PlotImage flyby_plot(std::span<const float> samples, int rate, double first_time_s, const flyby::FlybyAnalysis& a);

// Beside the final name first, renamed into place when whole. Throws media::MediaError.
void write_plot_png(const std::string& path, const PlotImage& image, bool overwrite);

}  // namespace cli
