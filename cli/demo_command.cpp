// quorvane demo [-o DIR]: synthesises a ten-second 720p flight with every
// stick sweeping and renders it through the plugin: gauges.mp4,
// calibration.mp4, gauges.png (one mid-flight frame) and panel.png (the same
// frame's gauges as a panel in a corner), then prints their paths. Everything happens in this process; the flight is never a file.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/output_checks.h"
#include "cli/overlay_only.h"
#include "cli/panel_option.h"
#include "cli/plugin_loader.h"
#include "cli/render_pipeline.h"
#include "cli/surface_option.h"
#include "cli/synopsis.h"
#include "compose/panel_blend.h"
#include "compose/panel_clip.h"
#include "synth/synth_clip.h"

namespace cli {

namespace {

struct DemoOptions {
  std::string dir = "quorvane-demo";
  bool overwrite = false;
  bool quiet = false;
  std::string plugin;
};

synth::FlightParams demo_flight() {
  synth::FlightParams p;
  p.width = 1280;
  p.height = 720;
  p.fps_numerator = 30;
  p.fps_denominator = 1;
  p.seconds = 10.0;
  p.audio.rate = 48000;
  p.audio.channels = 2;
  p.audio.sample_type = SAMPLE_INT16;
  p.audio.pulse.channels = 8;  // every one sweeping
  // Something to hear on the second channel: an engine passing by.
  p.audio.tone.frequency_hz = 220.0;
  p.audio.tone.level = 0.3;
  p.audio.tone.fly_by_speed_ms = 40.0;
  p.audio.tone.fly_by_at_s = 5.0;
  return p;
}

// The panel of panel.png, as --panel takes it: bottom right, 40% of the width.
constexpr const char* kDemoPanel = "-2%,-2%,40%";

// The sticks sweep 1000..2000 µs, that is pulse offsets -520..480 around
// -20: channel 1 ailerons (moving opposite), 2 elevator, 4 rudder, 6 flaps.
std::vector<SurfaceOption> demo_surfaces() {
  return {{"left_aileron", {1, -20, -25, 25, -520, 480}}, {"right_aileron", {1, -20, -25, 25, 480, -520}},
          {"elevator", {2, -20, -20, 20, -520, 480}},     {"rudder", {4, -20, -30, 30, -520, 480}},
          {"left_flap", {6, -20, -10, 40, -520, 480}},    {"right_flap", {6, -20, -10, 40, -520, 480}}};
}

// What a run made, removed again when it fails part-way (a full disk, an
// interruption): the files it put in place and the folders it created.
class MadeByThisRun {
 public:
  void folders_for(const std::filesystem::path& dir) {
    std::error_code ec, missing;
    for (std::filesystem::path p = std::filesystem::absolute(dir, ec); !ec && !p.empty() && p != p.parent_path();
         p = p.parent_path()) {
      if (std::filesystem::exists(std::filesystem::symlink_status(p, missing))) break;
      folders_.push_back(p);  // deepest first
    }
  }
  void file(const std::string& path) { files_.push_back(path); }
  void remove() const {
    std::error_code ec;
    for (const std::string& f : files_) std::filesystem::remove(f, ec);
    // Only when empty: anything else put there meanwhile stays.
    for (const std::filesystem::path& d : folders_) rmdir(d.c_str());
  }

 private:
  std::vector<std::filesystem::path> folders_;
  std::vector<std::string> files_;
};

void write_demo(const DemoOptions& o, MadeByThisRun& made) {
  namespace fs = std::filesystem;
  std::error_code ec;
  made.folders_for(o.dir);
  fs::create_directories(o.dir, ec);
  if (ec || !fs::is_directory(o.dir))
    throw RuntimeFailure("cannot make the folder '" + o.dir + "': " + ec.message() + "; give another with -o DIR");
  const std::string gauges = (fs::path(o.dir) / "gauges.mp4").string();
  const std::string calibration = (fs::path(o.dir) / "calibration.mp4").string();
  const std::string still = (fs::path(o.dir) / "gauges.png").string();
  const std::string panel = (fs::path(o.dir) / "panel.png").string();
  // Refuse before any work when something is in the way.
  check_outputs({gauges, calibration, still, panel}, "", o.overwrite);

  const synth::FlightParams params = demo_flight();
  LoadedPlugin plugin = load_plugin(o.plugin);  // before the clips: they run its code
  PClip flight = new synth::SynthClip(params);
  const int mid = flight->GetVideoInfo().num_frames / 2;

  OutputOptions out;
  out.overwrite = o.overwrite;
  out.quiet = o.quiet;
  auto gauge_clip = [&] {
    return expect_clip(plugin.env->invoke("Quorvane", gauge_arguments(flight, 128, demo_surfaces())), "Quorvane");
  };

  out.output = gauges;
  write_clip(gauge_clip(), *plugin.env, out);
  made.file(gauges);
  out.output = calibration;
  write_clip(expect_clip(plugin.env->invoke("QuorvaneCalibrate", {AVSValue(flight)}), "QuorvaneCalibrate"), *plugin.env,
             out);
  made.file(calibration);
  // A fresh filter: the still shows what that one frame's audio says.
  out.output = still;
  out.frames = std::to_string(mid) + ":" + std::to_string(mid);
  write_clip(gauge_clip(), *plugin.env, out);
  made.file(still);
  // The same frame, the module drawing on the panel's canvas.
  const VideoInfo& vi = flight->GetVideoInfo();
  const compose::PanelGeometry g =
      place_panel(Panel{parse_panel(kDemoPanel), 1.0, false, std::string("--panel ") + kDemoPanel}, vi.width, vi.height);
  const CanvasRenders r = canvas_renders(
      flight, *plugin.env,
      [](host::ScriptEnvironment& env, const PClip& canvas) {
        return expect_clip(env.invoke("Quorvane", gauge_arguments(canvas, 128, demo_surfaces())), "Quorvane");
      },
      g.canvas_width, g.canvas_height);
  out.output = panel;
  write_clip(PClip(new compose::PanelClip(flight, r.over_black, r.over_white, g, compose::kOpaque)), *plugin.env, out);

  std::printf("%s\n%s\n%s\n%s\n", gauges.c_str(), calibration.c_str(), still.c_str(), panel.c_str());
}

void run_demo(const DemoOptions& o) {
  MadeByThisRun made;
  try {
    write_demo(o, made);
  } catch (...) {
    made.remove();
    throw;
  }
}

}  // namespace

void add_demo_command(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<DemoOptions>();
  CLI::App* sub = app.add_subcommand("demo", "render a synthetic flight's gauges and calibration into a folder");
  sub->add_option("-o,--output", o->dir, "folder for gauges.mp4, calibration.mp4, gauges.png and panel.png")
      ->type_name("DIR")
      ->capture_default_str();
  sub->add_flag("-y", o->overwrite, "overwrite earlier demo files")->group(kCommonGroup);
  sub->add_flag("--quiet", o->quiet, "no progress lines or summaries")->group(kCommonGroup);
  sub->add_option("--plugin", o->plugin, "plugin module (default: Quorvane.so beside quorvane)")
      ->type_name("PATH")
      ->group(kCommonGroup);
  sub->callback([o, &action] { action = [o] { run_demo(*o); }; });
}

}  // namespace cli
