/*
 * Registers the plugin's functions by calling its entry point directly, then invokes them by name
 * with ready-made argument lists instead of script text. The tests check the registered
 * signatures, the order in which bad arguments are reported, and the settings that end up in the
 * filter. For the last of these they cast the returned clip to the concrete filter class and read
 * its fields. Registered supplies the environment, a small clip and a full argument list, and
 * QuorvaneGroups runs a table of argument groups through the same helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/telemetry_overlay.h"
#include "tests/support/memory_clip.h"
#include "host/script_environment.h"
#include "plugin/surface_names.h"

using namespace plugin;
using namespace telemetry;

namespace {

class Registered : public testing::Test {
 protected:
  // Runs before each test, so every test starts with an environment holding just this one
  // registration.
  void SetUp() override { description = AvisynthPluginInit2(&env); }

  // One second of mono 16-bit sound at the given rate. The buffer is fixed at 16000 bytes, which
  // is 8000 samples, so a rate above 8000 would announce more samples than it holds. A rate of 0
  // gives a clip without audio.
  PClip clip(int audio_rate = 8000) {
    VideoInfo vi = test_support::rgb32_info(64, 48, 25, 1, 12, audio_rate, SAMPLE_INT16, 1, audio_rate);
    return new test_support::MemoryClip(vi, {test_support::pattern_frame(vi, 3)}, std::vector<uint8_t>(2 * 8000));
  }

  // Quorvane's 44 arguments: six groups naming no surface unless set.
  std::vector<AVSValue> gauge_args(PClip c, std::vector<std::vector<AVSValue>> groups = {}) {
    // The clip and one integer, then six groups of seven: 2 + 6 * 7 = 44.
    std::vector<AVSValue> a = {c, 128};
    for (size_t g = 0; g < 6; ++g) {
      // A group is name, channel, centre, Cup, Cdown, up_end, down_end. A group passed in must
      // have exactly seven values, or everything after it shifts; groups beyond the sixth are
      // ignored.
      std::vector<AVSValue> group = g < groups.size() ? groups[g] : std::vector<AVSValue>{"", 0, 0, -1, 1, 0, 0};
      a.insert(a.end(), group.begin(), group.end());
    }
    return a;
  }

  host::ScriptEnvironment env;
  std::string description;
};

TEST_F(Registered, ThreeFunctionsInOrder) {
  EXPECT_EQ(description, "`Quorvane' sample plugin");
  EXPECT_EQ(env.function_names(), (std::vector<std::string>{"QuorvaneCalibrate", "Quorvane", "Doppler"}));
  EXPECT_EQ(env.find_function("QuorvaneCalibrate")->params, "c");
  // One letter per argument: c for a clip, i for an integer, s for a string. After "ci" the
  // pattern "siiiiii" comes six times, matching the layout gauge_args builds.
  EXPECT_EQ(env.find_function("Quorvane")->params, "cisiiiiiisiiiiiisiiiiiisiiiiiisiiiiiisiiiiii");
  EXPECT_EQ(env.find_function("Quorvane")->params.size(), 44u);
  EXPECT_EQ(env.find_function("Doppler")->params, "ciii");
}

TEST(SurfaceNames, ExactCaseSensitiveWholeNames) {
  // The misses differ from a real name by case, a trailing space, an extra character or a missing
  // part, so a prefix or case-blind comparison would fail here. Each of them must give
  // kSurfaceCount.
  const std::pair<const char*, int32_t> cases[] = {
      {"rudder", rudder},     {"left_aileron", left_aileron},   {"left_flap", left_flap},
      {"elevator", elevator}, {"right_flap", right_flap},       {"right_aileron", right_aileron},
      {"Rudder", kSurfaceCount}, {"", kSurfaceCount},           {"aileron", kSurfaceCount},
      {"elevator ", kSurfaceCount}, {"left_aileron2", kSurfaceCount}, {"ELEVATOR", kSurfaceCount},
  };
  for (auto [name, id] : cases) EXPECT_EQ(lookup_surface(name), id) << '"' << name << '"';
}

struct GroupCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::vector<AVSValue>> groups;
  const char* error;  // nullptr: builds
};

class QuorvaneGroups : public Registered, public testing::WithParamInterface<GroupCase> {};

TEST_P(QuorvaneGroups, ChecksInOrder) {
  const GroupCase& c = GetParam();
  try {
    AVSValue v = env.invoke("Quorvane", gauge_args(clip(), c.groups));
    // The message streams c.error only when the check fails, and then it is not null.
    EXPECT_EQ(c.error, nullptr) << "built, expected: " << c.error;
  } catch (const AvisynthError& e) {
    // Stops at an error nobody expected, and shows its text, before the two strings are compared.
    ASSERT_NE(c.error, nullptr) << "failed: " << e.what();
    EXPECT_STREQ(e.what(), c.error);
  }
}

using G = std::vector<AVSValue>;
constexpr const char* kChannel = "Quorvane: Invalid channel number";
constexpr const char* kCup = "Quorvane: Cup must be negative";
constexpr const char* kCdown = "Quorvane: Cdown must be positive";

// Within a group the order is channel, Cup, Cdown, and a group is checked completely before the
// next. In first_failing_group_wins the second group has Cdown 0 and the third has Cup 1: the
// answer is the Cdown message, where checking Cup across all groups first would give the other.
// Channels 0 to 10 pass the range check, and 0 does not exempt a group from the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvaneGroups,
    testing::Values(
        GroupCase{"valid_elevator", {G{"elevator", 3, 0, -20, 30, -400, 400}}, nullptr},
        GroupCase{"unknown_names_are_never_checked",
                  {G{"Rudder", 99, 0, 5, -5, 0, 0}, G{"", 99, 0, 5, -5, 0, 0}, G{"aileron", -1, 0, 0, 0, 0, 0}},
                  nullptr},
        GroupCase{"channel_10_passes", {G{"rudder", 10, 0, -1, 1, 0, 0}}, nullptr},
        GroupCase{"channel_11_fails", {G{"rudder", 11, 0, -1, 1, 0, 0}}, kChannel},
        GroupCase{"channel_negative_fails", {G{"rudder", -1, 0, -1, 1, 0, 0}}, kChannel},
        GroupCase{"channel_0_still_checks_cup", {G{"rudder", 0, 0, 0, 1, 0, 0}}, kCup},
        GroupCase{"cup_0_fails", {G{"elevator", 1, 0, 0, 1, 0, 0}}, kCup},
        GroupCase{"cdown_0_fails", {G{"elevator", 1, 0, -1, 0, 0, 0}}, kCdown},
        GroupCase{"channel_before_cup", {G{"elevator", 12, 0, 0, 0, 0, 0}}, kChannel},
        GroupCase{"cup_before_cdown", {G{"elevator", 1, 0, 0, 0, 0, 0}}, kCup},
        GroupCase{"first_failing_group_wins",
                  {G{"elevator", 1, 0, -1, 1, 0, 0}, G{"rudder", 1, 0, -1, 0, 0, 0}, G{"left_flap", 1, 0, 1, 1, 0, 0}},
                  kCdown},
        GroupCase{"second_elevator_invalid_fails",
                  {G{"elevator", 3, 0, -20, 30, -400, 400}, G{"elevator", 11, 0, -20, 30, -400, 400}}, kChannel},
        GroupCase{"zero_denominators_are_accepted", {G{"left_flap", 2, 100, -10, 10, 100, 300}}, nullptr}),
    [](const auto& info) { return info.param.name; });

TEST_F(Registered, NoAudioFailsBeforeAnyGroup) {
  try {
    // The group is wrong in channel, Cup and Cdown at once, so getting the audio message shows
    // that check comes first.
    env.invoke("Quorvane", gauge_args(clip(0), {G{"elevator", 99, 0, 5, -5, 0, 0}}));
    FAIL() << "built";
  } catch (const AvisynthError& e) {
    EXPECT_STREQ(e.what(), "Quorvane: clip has no audio");
  }
}

TEST_F(Registered, LaterGroupOverwritesTheSameSurface) {
  AVSValue v = env.invoke("Quorvane", gauge_args(clip(), {G{"elevator", 3, 0, -20, 30, -400, 400},
                                                          G{"elevator", 4, 7, -2, 3, -40, 40}}));
  // A plain pointer into the clip that v holds, valid only while v lives.
  auto* f = dynamic_cast<filter::TelemetryOverlay*>(v.AsClip().get());
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->surfaces);
  const SurfaceConfig& e = (*f->surfaces)[elevator];
  EXPECT_EQ(e.surface, elevator);
  // All six values must come from the second group; one left from the first, such as channel 3,
  // would mean the groups were merged.
  EXPECT_EQ((std::vector<int32_t>{e.channel, e.centre, e.Cup, e.Cdown, e.up_end, e.down_end}),
            (std::vector<int32_t>{4, 7, -2, 3, -40, 40}));
  for (int id : {rudder, left_aileron, left_flap, right_flap, right_aileron}) EXPECT_EQ((*f->surfaces)[id].channel, 0);
}

TEST_F(Registered, ModesFollowFromTheFunction) {
  // Returns a pointer it does not own, so each AVSValue below has to outlive the checks on it.
  auto filter = [](const AVSValue& v) { return dynamic_cast<filter::TelemetryOverlay*>(v.AsClip().get()); };
  AVSValue cal = env.invoke("QuorvaneCalibrate", {clip()});
  EXPECT_EQ(filter(cal)->ref_bin, -1);
  EXPECT_FALSE(filter(cal)->surfaces);
  EXPECT_EQ(filter(cal)->text_enabled, 1);

  AVSValue empty_gauges = env.invoke("Quorvane", gauge_args(clip()));
  // Six groups without a surface still give a table, with every channel 0. That is what tells this
  // mode from calibration, which has no table.
  ASSERT_TRUE(filter(empty_gauges)->surfaces);
  for (const SurfaceConfig& s : *filter(empty_gauges)->surfaces) EXPECT_EQ(s.channel, 0);

  // Doppler with reference bin -1 is the calibration mode at its own text size.
  AVSValue pulse = env.invoke("Doppler", {clip(), 0, -1, 10});
  EXPECT_EQ(filter(pulse)->ref_bin, -1);
  EXPECT_FALSE(filter(pulse)->surfaces);
  EXPECT_EQ(filter(pulse)->text_enabled, 0);

  AVSValue doppler = env.invoke("Doppler", {clip(), 96, 100, 10});
  EXPECT_EQ(filter(doppler)->ref_bin, 100);
  // The last argument, 10, comes out as a size of 1024, which is 2 to the 10th.
  EXPECT_EQ(filter(doppler)->fft_size, 1024);
}

}  // namespace
