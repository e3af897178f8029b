// The module as a host meets it: loaded by file name, reached only through
// the registry. This program links none of the plugin's code.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_clip.h"
#include "host/module_loader.h"
#include "host/script_environment.h"

namespace {

// Each test gets a fresh environment and its own load of the module, and calls the functions by
// evaluating script text against that environment.
class LoadedPlugin : public testing::Test {
 protected:
  void SetUp() override { module = host::LoadedModule::load(QV_PLUGIN_PATH, &env); }
  void TearDown() override {
    results.clear();  // clips made by the module go before the module does
    module.reset();
  }

  // A clip of 7 frames at 25 fps with float stereo sound. The audio length follows from the
  // frames: 44100 * 7 / 25 = 12348 samples, at 8 bytes each (two channels of 4-byte floats), or
  // 98784 zero bytes.
  PClip input() {
    VideoInfo vi = test_support::rgb32_info(320, 240, 25, 1, 7, 44100, SAMPLE_FLOAT, 2, 44100 * 7 / 25);
    return new test_support::MemoryClip(vi, {test_support::pattern_frame(vi, 1), test_support::pattern_frame(vi, 2)},
                                std::vector<uint8_t>(static_cast<size_t>(vi.num_audio_samples * 8)));
  }

  // Declared before module, so member destruction, which runs in reverse, takes the environment
  // last.
  host::ScriptEnvironment env;
  std::unique_ptr<host::LoadedModule> module;
  std::vector<AVSValue> results;
};

TEST_F(LoadedPlugin, EachFunctionReturnsAClipOfTheInputsFormat) {
  EXPECT_EQ(module->description(), "`Quorvane' sample plugin");
  // The clip is handed to evaluate() separately and counts as the first argument. The Quorvane
  // call therefore writes 43 values, 128 and six groups of seven, to fill a list of 44.
  const char* calls[] = {
      "QuorvaneCalibrate()",
      ("Quorvane(128, \"elevator\", 3, 0, -20, 30, -400, 400, \"rudder\", 4, 0, -30, 30, -500, 500,"
       " \"\", 0, 0, -1, 1, 0, 0, \"\", 0, 0, -1, 1, 0, 0, \"\", 0, 0, -1, 1, 0, 0, \"\", 0, 0, -1, 1, 0, 0)"),
      "Doppler(128, 100, 10)",
  };
  for (const char* call : calls) {
    PClip in = input();
    AVSValue v = env.evaluate(call, in);
    // ASSERT rather than EXPECT, since the lines below use the value as a clip.
    ASSERT_TRUE(v.IsClip()) << call;
    PClip out = v.AsClip();
    const VideoInfo& a = in->GetVideoInfo();
    const VideoInfo& b = out->GetVideoInfo();
    EXPECT_EQ(b.width, a.width) << call;
    EXPECT_EQ(b.height, a.height) << call;
    EXPECT_EQ(b.num_frames, a.num_frames) << call;
    EXPECT_EQ(b.fps_numerator, a.fps_numerator) << call;
    EXPECT_EQ(b.fps_denominator, a.fps_denominator) << call;
    EXPECT_EQ(b.pixel_type, a.pixel_type) << call;
    EXPECT_EQ(b.sample_type, SAMPLE_INT16) << call;  // float audio comes out 16-bit
    for (int n = 0; n < b.num_frames; ++n) {
      PVideoFrame f = out->GetFrame(n, &env);
      ASSERT_TRUE(f) << call;
      // RGB32 takes four bytes a pixel, so a row is 320 * 4 = 1280 bytes.
      EXPECT_EQ(f->GetRowSize(), a.width * 4);
      EXPECT_EQ(f->GetHeight(), a.height);
    }
    // Keeps the clip alive past the loop, so its last reference goes in TearDown, while the
    // module's code is still loaded.
    results.push_back(v);
  }
}

TEST(Module, ExportsTheEntryPointAndNothingElse) {
  // RTLD_NOW resolves every undefined function at load time, so a missing dependency fails here
  // and not at a later call. RTLD_LOCAL keeps the module's symbols out of global lookup.
  void* handle = dlopen(QV_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "AvisynthPluginInit2"), nullptr);
  // Names the plugin defines for itself stay inside it.
  for (const char* internal : {"_ZN6plugin14lookup_surfaceEPKc", "_ZN6filter14float_to_int16Ef",
                               "_ZN6filter16TelemetryOverlayD1Ev"}) {
    // dlsym needs the mangled name exactly as the compiler emits it. If a signature in the list
    // changes, its string must change too, or the check passes without testing anything.
    EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
  }
  dlclose(handle);
}

TEST_F(LoadedPlugin, BadScriptInputIsAnErrorNotACrash) {
  const char* bad[] = {
      "QuorvaneCalibrate(1)",        // one too many
      "Doppler(128, 100)",           // one too few
      "Doppler(128, \"100\", 10)",   // a string for an integer
      "Quorvane(128)",               // 44 expected
      "NoSuchFunction()",
      "Doppler(128, 100, 10",        // unterminated
      "Doppler(128,, 10)",
      "Doppler 128, 100, 10",
      "QuorvaneCalibrate(\"open)",
      "",
  };
  for (const char* call : bad) {
    try {
      env.evaluate(call, input());
      // ADD_FAILURE does not leave the test, so the remaining calls are still tried.
      ADD_FAILURE() << "accepted: " << call;
    } catch (const AvisynthError& e) {
      // Only the exception type and a non-empty message are required here; the wording is free.
      EXPECT_GT(std::string(e.what()).size(), 0u) << call;
    }
  }
}

TEST_F(LoadedPlugin, PluginErrorsPassThroughTheRegistry) {
  // Audio rate, channel count and sample count are all zero, and the clip is given no frames.
  VideoInfo vi = test_support::rgb32_info(64, 48, 25, 1, 3, 0, SAMPLE_INT16, 0, 0);
  try {
    env.evaluate("QuorvaneCalibrate()", new test_support::MemoryClip(vi, {}, {}));
    FAIL() << "built";
  } catch (const AvisynthError& e) {
    // The exception is thrown in the module and caught in this program, so this also checks that
    // its type and text survive the library boundary.
    EXPECT_STREQ(e.what(), "Quorvane: clip has no audio");
  }
}

}  // namespace
