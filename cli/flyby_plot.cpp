/*
 * Draws the passes' spectrogram, fitted curves and tracked points into a pixel array, then saves
 * such an array as a PNG. flyby_plot first fits its axes to the points of the passes, and
 * everything after that uses the same time and frequency mapping. Layers go from back to front:
 * spectrogram, curves, points, axes, words. LabelWriter supplies the words, and without its font
 * the picture is returned unlabelled. write_plot_png wraps the pixels in a one-frame clip for the
 * media writer.
 */
#include "cli/flyby_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "cli/flyby_report.h"
#include "flyby/short_time_spectrum.h"
#include "host/script_environment.h"
#include "media/writer.h"
#include "text/bold_font.h"

namespace cli {

namespace {

constexpr int kWidth = 1000, kHeight = 600;
// The margins hold the labels and leave a plotting area of 896 by 480 pixels.
constexpr int kLeft = 80, kRight = kWidth - 24, kTop = 64, kBottom = kHeight - 56;
constexpr double kRangeDb = 70.0;  // shown below the loudest bin
constexpr uint32_t kBackground = 0x101018, kAxis = 0xC8C8C8, kLabel = 0xF0F0F0, kCurve = 0x00E0FF, kKept = 0xFFFFFF,
                   kSetAside = 0xFF4040;

// Borrows the image, which must outlive it. Pixels outside the image are dropped in set, so the
// other drawing code needs no clipping of its own.
struct Canvas {
  PlotImage& image;
  void set(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height)
      image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] = colour;
  }
  // Both corners are included, so equal corners paint one pixel.
  void box(int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, colour);
  }
  // A line three pixels wide, from one point to the next.
  void line(double x0, double y0, double x1, double y1, uint32_t colour) {
    // One step more than the longer side keeps neighbouring points under a pixel apart, and keeps
    // the divisor at least 1 when both ends coincide. From (0,0) to (3,1) takes 4 steps.
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
      const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
      box(cx - 1, cy - 1, cx + 1, cy + 1, colour);
    }
  }
};

// The project's own rasteriser, one-bit glyphs; UTF-8 ± and ° become the
// font's Latin-1 characters.
class LabelWriter {
 public:
  explicit LabelWriter(int pixels) : font_(text::BoldFont::open("Arial", -pixels, 64)) {}
  // Must be tested before any other member is used: they all reach through font_, which is null
  // when the font didn't open.
  explicit operator bool() const { return font_ != nullptr; }

  int width(const std::string& s) {
    int w = 0;
    for (uint8_t ch : latin1(s)) w += font_->glyph(ch).advance;
    return w;
  }
  int ascent() const { return font_->ascent(); }
  // x the left end, y the baseline.
  void draw(Canvas& c, int x, int y, const std::string& s, uint32_t colour) {
    for (uint8_t ch : latin1(s)) {
      const text::GlyphBitmap& g = font_->glyph(ch);
      // Rows are g.pitch bytes apart with the leftmost pixel in the high bit: column 10 is bit
      // 0x20 of byte 1.
      for (int row = 0; row < g.rows; ++row)
        for (int col = 0; col < g.width; ++col)
          if (g.bits[static_cast<size_t>(row * g.pitch + col / 8)] & (0x80 >> (col % 8)))
            c.set(x + g.left + col, y - g.top + row, colour);
      x += g.advance;
    }
  }

 private:
  static std::string latin1(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<uint8_t>(s[i]);
      // Dropping the lead byte is enough here: ± is C2 B1 in UTF-8 and B1 in Latin-1.
      if (b == 0xC2 && i + 1 < s.size()) {
        out += s[++i];  // U+0080..U+00BF are Latin-1 as they stand
      } else {
        out += s[i];
      }
    }
    return out;
  }
  std::unique_ptr<text::BoldFont> font_;
};

// 1, 2 or 5 times a power of ten, giving about `count` steps over `span`.
double tick_step(double span, int count) {
  // The span must be above 0 for the logarithm. A span of 12 with count 10 gives raw 1.2 and a
  // step of 2; a raw of 7 passes 5 and takes 10.
  const double raw = span / count;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * p >= raw) return m * p;
  return 10.0 * p;
}

std::string number(double v, double step) {
  char text[32];
  // Ticks are reached by repeated adding, so the one at zero may come out as a tiny negative
  // number.
  if (std::abs(v) < step * 1e-6) v = 0.0;  // no "-0"
  // A step of 0.2 needs 1 decimal and 0.05 needs 2. The small 1e-9 stops a rounding error in the
  // logarithm from adding a decimal to steps such as 0.1.
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

uint32_t heat(double level) {  // 0..1: black, purple, red, orange, pale yellow
  static const double at[] = {0.0, 0.35, 0.65, 0.85, 1.0};
  static const uint32_t colour[] = {0x000004, 0x50106E, 0xBC3754, 0xF98E09, 0xFCFFA4};
  level = std::clamp(level, 0.0, 1.0);
  size_t k = 0;
  while (k + 2 < std::size(at) && level > at[k + 1]) ++k;
  // Level 0.5 lies halfway between the stops at 0.35 and 0.65, so f is 0.5 and red goes to 134,
  // midway from 80 to 188.
  const double f = (level - at[k]) / (at[k + 1] - at[k]);
  uint32_t out = 0;
  // Each colour byte is blended alone; blending the packed value would carry from one into the
  // next.
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (colour[k] >> shift) & 0xFF, b = (colour[k + 1] >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(a + (b - a) * f)) << shift;
  }
  return out;
}

}  // namespace

PlotImage flyby_plot(std::span<const float> samples, int rate, double first_time_s, const flyby::FlybyAnalysis& a) {
  PlotImage image{kWidth, kHeight, std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, kBackground)};
  Canvas canvas{image};
  // What the passes' points cover, with a little room around it.
  double t_lo = 1e300, t_hi = -1e300, f_lo = 1e300, f_hi = -1e300;
  for (const flyby::PassReport& p : a.passes)
    for (size_t i = 0; i < p.t.size(); ++i) {
      t_lo = std::min(t_lo, p.t[i]);
      t_hi = std::max(t_hi, p.t[i]);
      f_lo = std::min(f_lo, p.hz[i]);
      f_hi = std::max(f_hi, p.hz[i]);
    }
  // Without points the limits keep their starting values and fail this test, as does a spread of
  // zero, which would divide by zero below. The result is then plain background.
  if (!(t_hi > t_lo) || !(f_hi > f_lo)) return image;
  // Points from 400 to 500 Hz get 12 Hz on each side. For a nearly flat note the 2% term takes
  // over: 498 to 500 Hz gets 10.
  const double t_pad = 0.03 * (t_hi - t_lo), f_pad = std::max(0.12 * (f_hi - f_lo), 0.02 * f_hi);
  t_lo -= t_pad;
  t_hi += t_pad;
  f_lo = std::max(0.0, f_lo - f_pad);
  f_hi += f_pad;
  const int pw = kRight - kLeft, ph = kBottom - kTop;
  auto x_of = [&](double t) { return kLeft + (t - t_lo) / (t_hi - t_lo) * pw; };
  auto y_of = [&](double f) { return kBottom - (f - f_lo) / (f_hi - f_lo) * ph; };

  // The spectrogram: each column the window nearest its time, each row the
  // power between the two bins around its frequency.
  const flyby::SpectrumShape shape = flyby::spectrum_shape(rate);
  const int64_t frames = shape.frames(static_cast<int64_t>(samples.size()));
  // The huge negative value marks pixels no window reached; they are skipped when painting and
  // stay background.
  std::vector<double> db(static_cast<size_t>(pw) * ph, -1e300);
  double loudest = -1e300;
  if (frames > 0) {
    flyby::ShortTimeSpectrum spectrum(shape);
    for (int x = 0; x < pw; ++x) {
      const double t = t_lo + (x + 0.5) / pw * (t_hi - t_lo) - first_time_s;
      // Solves for the window whose centre is nearest t, counted from the first sample. With rate
      // 1000, window 1000 and hop 100, 1.5 s gives window 10, which spans samples 1000 to 1999.
      const int64_t i = std::llround((t * rate - shape.window / 2.0) / shape.hop);
      if (i < 0 || i >= frames) continue;  // no whole window there
      const std::span<const double> power = spectrum.power(samples, i);
      for (int y = 0; y < ph; ++y) {
        const double f = f_hi - (y + 0.5) / ph * (f_hi - f_lo);
        const double bin = f / shape.bin_hz();
        // Stopping at size - 2 keeps b + 1 in range. Bin 10.25 mixes 0.75 of bin 10 with 0.25 of
        // bin 11.
        const auto b = static_cast<size_t>(std::clamp(bin, 0.0, static_cast<double>(power.size() - 2)));
        const double frac = std::clamp(bin - static_cast<double>(b), 0.0, 1.0);
        const double pwr = power[b] * (1 - frac) + power[b + 1] * frac;
        // The tiny addend keeps silence finite, at -300 dB.
        const double v = 10.0 * std::log10(pwr + 1e-30);
        db[static_cast<size_t>(y) * pw + static_cast<size_t>(x)] = v;
        loudest = std::max(loudest, v);
      }
    }
  }
  // A second sweep, since the loudest value is known only after all columns. The loudest maps to
  // 1, 35 dB below it to 0.5, and 70 dB or more below to 0.
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
      if (db[static_cast<size_t>(y) * pw + static_cast<size_t>(x)] > -1e299)
        canvas.set(kLeft + x, kTop + y,
                 heat((db[static_cast<size_t>(y) * pw + static_cast<size_t>(x)] - loudest + kRangeDb) / kRangeDb));

  // The fitted curve of each pass over its own points' stretch, then the points.
  for (const flyby::PassReport& p : a.passes) {
    // The test for empty points also protects front() and back() below.
    if (!p.fit.converged || p.t.empty()) continue;
    double px = 0, py = 0;
    bool started = false;
    for (double x = x_of(p.t.front()); x <= x_of(p.t.back()); x += 1.0) {
      // The inverse of x_of, so the curve is evaluated once per pixel column.
      const double t = t_lo + (x - kLeft) / pw * (t_hi - t_lo);
      const double y = y_of(flyby::heard_hz(p.fit.geometry, a.speed_of_sound, t));
      if (started) canvas.line(px, py, x, y, kCurve);
      px = x;
      py = y;
      started = true;
    }
  }
  for (const flyby::PassReport& p : a.passes)
    for (size_t i = 0; i < p.t.size(); ++i) {
      const int x = static_cast<int>(std::lround(x_of(p.t[i]))), y = static_cast<int>(std::lround(y_of(p.hz[i])));
      // A point beyond the end of the kept list counts as set aside.
      const bool kept = i < p.fit.kept.size() && p.fit.kept[i];
      if (kept)
        canvas.box(x, y, x + 1, y + 1, kKept);
      else
        canvas.box(x - 1, y - 1, x + 1, y + 1, kSetAside);
    }

  // Axes, ticks and labels.
  canvas.box(kLeft - 1, kTop - 1, kRight, kTop - 1, kAxis);
  canvas.box(kLeft - 1, kBottom, kRight, kBottom, kAxis);
  canvas.box(kLeft - 1, kTop - 1, kLeft - 1, kBottom, kAxis);
  canvas.box(kRight, kTop - 1, kRight, kBottom, kAxis);
  LabelWriter small(13), large(16);
  if (!small || !large) return image;  // no face: the picture without words
  const double ts = tick_step(t_hi - t_lo, 10);
  // Starts at the first multiple of the step inside the axis: from 3.3 with a step of 0.5, at 3.5.
  for (double t = std::ceil(t_lo / ts) * ts; t <= t_hi; t += ts) {
    const int x = static_cast<int>(std::lround(x_of(t)));
    canvas.box(x, kBottom + 1, x, kBottom + 6, kAxis);
    const std::string s = number(t, ts);
    small.draw(canvas, x - small.width(s) / 2, kBottom + 8 + small.ascent(), s, kLabel);
  }
  const double fs = tick_step(f_hi - f_lo, 8);
  for (double f = std::ceil(f_lo / fs) * fs; f <= f_hi; f += fs) {
    const int y = static_cast<int>(std::lround(y_of(f)));
    canvas.box(kLeft - 7, y, kLeft - 2, y, kAxis);
    const std::string s = number(f, fs);
    small.draw(canvas, kLeft - 10 - small.width(s), y + small.ascent() / 2, s, kLabel);
  }
  const std::string x_title = "time (s)";
  small.draw(canvas, kLeft + (pw - small.width(x_title)) / 2, kHeight - 12, x_title, kLabel);
  small.draw(canvas, 8, kTop - 10, "frequency (Hz)", kLabel);
  // The title: what each pass came to.
  std::string title;
  for (size_t i = 0; i < a.passes.size(); ++i) {
    const flyby::PassReport& p = a.passes[i];
    char text[200];
    std::snprintf(text, sizeof text, "%spass %zu: %s m/s, %.1f Hz at rest, %.0f m%s", i ? "   " : "", i + 1,
                  plus_minus(p.speed.value, p.speed.sigma, 1).c_str(), p.f0.value, p.distance.value,
                  p.poor ? " (poor fit)" : "");
    title += text;
  }
  // A title too long for the image is cut at the right edge by Canvas::set.
  large.draw(canvas, kLeft, 24, title, kLabel);
  const std::string legend = "white: the tracked note   red: set aside   cyan: the fitted fly-by";
  small.draw(canvas, kRight - small.width(legend), kTop - 10, legend, kLabel);
  return image;
}

void write_plot_png(const std::string& path, const PlotImage& image, bool overwrite) {
  VideoInfo vi;
  vi.width = image.width;
  vi.height = image.height;
  vi.fps_numerator = 1;
  vi.fps_denominator = 1;
  vi.num_frames = 1;
  vi.pixel_type = CS_BGR32;
  host::ScriptEnvironment env;
  PVideoFrame frame = env.NewVideoFrame(vi);
  uint8_t* rows = frame->GetWritePtr();
  for (int y = 0; y < image.height; ++y) {
    // The bottom line of the picture is the first in memory.
    uint8_t* row = rows + static_cast<ptrdiff_t>(image.height - 1 - y) * frame->GetPitch();
    for (int x = 0; x < image.width; ++x) {
      const uint32_t c = image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
      // Bytes are stored blue first: 0xF98E09 becomes 09, 8E, F9, 0.
      row[4 * x + 0] = static_cast<uint8_t>(c);
      row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(c >> 16);
      row[4 * x + 3] = 0;
    }
  }
  media::WriterOptions options;
  options.overwrite = overwrite;
  // The flyby command prints its own line once the plot is written.
  options.quiet = true;
  std::unique_ptr<media::Writer> writer = media::Writer::create(path, vi, 0, options);
  writer->write(frame, {});
  writer->finish();
}

}  // namespace cli
