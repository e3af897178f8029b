// What the command writes losslessly is, byte for byte, what the plugin
// renders in this process over the same source clip.
#include <gtest/gtest.h>

#include "cli/surface_option.h"
#include "host/module_loader.h"
#include "host/script_environment.h"
#include "media/source_clip.h"
#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

std::string picture(const VideoFrame& f) {  // three bytes a pixel: the fourth is not part of the picture
  std::string bytes;
  // Rows are located by pitch but read only up to the row size, so padding at the end of a row
  // never enters the comparison.
  for (int y = 0; y < f.GetHeight(); ++y)
    for (int x = 0; x < f.GetRowSize(); x += 4)
      bytes.append(reinterpret_cast<const char*>(f.GetReadPtr() + static_cast<ptrdiff_t>(y) * f.GetPitch() + x), 3);
  return bytes;
}

// Both members must describe the same settings by hand, as neither is derived from the other:
// --text-size 0 in the command pairs with the 0 passed to gauge_arguments. Change one and the
// other must follow.
struct Render {
  std::string command;                                            // subcommand and its options
  std::function<AVSValue(host::ScriptEnvironment&, PClip)> call;  // the same through the registry
};

TEST(RenderEquivalence, Ffv1OutputEqualsInProcessRender) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 10, "160x120");
  const std::vector<cli::SurfaceOption> surfaces = {cli::parse_surface_option("elevator=3,0,-30,30,-400,400"),
                                                    cli::parse_surface_option("rudder=1,0,-45,45,-420,380"),
                                                    cli::parse_surface_option("left_aileron=2,0,-20,25,-380,380")};
  const std::vector<Render> renders = {
      {"gauges --text-size 0 --surface elevator=3,0,-30,30,-400,400 --surface rudder=1,0,-45,45,-420,380 "
       "--surface left_aileron=2,0,-20,25,-380,380",
       [&](host::ScriptEnvironment& env, PClip source) {
         return env.invoke("Quorvane", cli::gauge_arguments(source, 0, surfaces));
       }},
      {"calibrate",
       [](host::ScriptEnvironment& env, PClip source) { return env.invoke("QuorvaneCalibrate", {AVSValue(source)}); }},
  };
  for (const Render& r : renders) {
    const std::string out = dir.file("out.mkv");
    // Both renders use the same output name, and the command refuses an existing file without -y,
    // so the previous result has to go first.
    std::remove(out.c_str());
    clitest::Outcome o =
        clitest::quorvane(r.command + " --quiet --video-codec ffv1 " + quote(in) + " -o " + quote(out), dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;

    // Declaration order matters: the clips in the inner block are released first, then the module,
    // then the environment, so no plugin clip outlives the module that made it.
    host::ScriptEnvironment env;
    std::unique_ptr<host::LoadedModule> module = host::LoadedModule::load(QV_PLUGIN_PATH, &env);
    {
      Handle<media::SourceClip> source = media::SourceClip::open(in);
      PClip rendered = r.call(env, PClip(source.get())).AsClip();
      // The output is read back through the same reader as the input, so both sides of the
      // comparison have the same pixel layout.
      Handle<media::SourceClip> written = media::SourceClip::open(out);
      ASSERT_EQ(written->GetVideoInfo().num_frames, 10);
      // Counts frames that differ from the source. One is enough, because a frame may rightly be
      // left undrawn, as the gauges do with frame 0.
      int drawn = 0;
      for (int n = 0; n < 10; ++n) {
        const std::string want = picture(*rendered->GetFrame(n, &env));
        EXPECT_EQ(picture(*written->GetFrame(n, nullptr)), want) << r.command << ": frame " << n;
        drawn += want != picture(*source->GetFrame(n, nullptr));
      }
      EXPECT_GT(drawn, 0) << r.command << ": the plugin drew nothing, so the comparison proves little";
    }
  }
}

}  // namespace
