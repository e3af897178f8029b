/*
 * Exercises how ScriptEnvironment registers functions and calls them, directly through invoke or
 * from text through evaluate. Small callbacks stand behind the names: two give fixed answers that
 * tell which registration ran, one throws, and record() stores what it received in the global seen
 * and returns the argument count. Tests read seen after a call to learn what arrived, or to learn
 * that nothing ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_clip.h"
#include "host/script_environment.h"

namespace {

struct Seen {
  std::vector<AVSValue> args;
  void* user_data = nullptr;
  IScriptEnvironment* env = nullptr;
};
// Shared by the tests and kept between them, clips included, until record() or a test clears it. A
// check that the callback did not run must clear args first.
Seen seen;

AVSValue record(AVSValue args, void* user_data, IScriptEnvironment* env) {
  seen.args.clear();
  for (int i = 0; i < args.ArraySize(); ++i) seen.args.push_back(args[i]);
  seen.user_data = user_data;
  seen.env = env;
  return args.ArraySize();
}

AVSValue answer_one(AVSValue, void*, IScriptEnvironment*) { return 1; }
AVSValue answer_two(AVSValue, void*, IScriptEnvironment*) { return 2; }
AVSValue fail(AVSValue, void*, IScriptEnvironment* env) {
  // ThrowError leaves by exception; the return below only satisfies the signature.
  env->ThrowError("Fail: as asked");
  return {};
}

PClip small_clip() { return new test_support::MemoryClip(test_support::rgb32_info(8, 8, 25, 1, 1, 0, SAMPLE_INT16, 0, 0), {}, {}); }

TEST(Registry, KeepsOrderAndTheLaterRegistrationWins) {
  host::ScriptEnvironment env;
  EXPECT_EQ(env.find_function("A"), nullptr);
  env.AddFunction("A", "i", answer_one, nullptr);
  env.AddFunction("B", "", answer_one, nullptr);
  env.AddFunction("A", "", answer_two, nullptr);
  // The second "A" replaces the first but keeps its place in the order, so the list is A, B and
  // not B, A or A, B, A.
  EXPECT_EQ(env.function_names(), (std::vector<std::string>{"A", "B"}));
  ASSERT_NE(env.find_function("A"), nullptr);
  EXPECT_EQ(env.find_function("A")->params, "");
  // An empty argument list is accepted only because the new signature replaced "i" along with the
  // function.
  EXPECT_EQ(env.invoke("A", {}).AsInt(), 2);
  EXPECT_EQ(env.find_function("a"), nullptr) << "names are case-sensitive";
}

TEST(Registry, InvokePassesArgumentsUserDataAndEnvironment) {
  host::ScriptEnvironment env;
  // Only the address matters: it must come back unchanged as user_data.
  int tag = 0;
  env.AddFunction("Rec", "cis", record, &tag);
  PClip clip = small_clip();
  AVSValue r = env.invoke("Rec", {clip, -7, "name"});
  EXPECT_EQ(r.AsInt(), 3);
  // An assertion that stops the test, because the next lines index into the vector.
  ASSERT_EQ(seen.args.size(), 3u);
  EXPECT_EQ(seen.args[0].AsClip(), clip);
  EXPECT_EQ(seen.args[1].AsInt(), -7);
  EXPECT_STREQ(seen.args[2].AsString(), "name");
  EXPECT_EQ(seen.user_data, &tag);
  EXPECT_EQ(seen.env, &env);
}

TEST(Registry, BadCallsNameTheFunctionAndTheFault) {
  host::ScriptEnvironment env;
  env.AddFunction("Doppler", "ciii", record, nullptr);
  env.AddFunction("One", "c", record, nullptr);
  PClip clip = small_clip();
  struct Case {
    std::string name;
    std::vector<AVSValue> args;
    std::string message;
  };
  // Argument numbers in the messages count from 0 with the clip included, so the "x" in {clip, 96,
  // "x", 10} is argument 2. The expected count has its own singular form for one argument.
  const std::vector<Case> cases = {
      {"Doppler", {clip, 1, 2}, "Doppler: expects 4 arguments, got 3"},
      {"Doppler", {clip, 1, 2, 3, 4}, "Doppler: expects 4 arguments, got 5"},
      {"One", {}, "One: expects 1 argument, got 0"},
      {"Doppler", {clip, 96, "x", 10}, "Doppler: argument 2 must be an integer, got a string"},
      {"Doppler", {5, 96, 1, 10}, "Doppler: argument 0 must be a clip, got an integer"},
      {"Doppler", {clip, 96, 1, AVSValue()}, "Doppler: argument 3 must be an integer, got nothing"},
      {"One", {PClip()}, "One: argument 0 must be a clip, got an empty clip"},
      // The array spelled out as one AVSValue: compilers differ on what {vector{...}} makes here.
      {"One", {AVSValue(std::vector<AVSValue>{clip})}, "One: argument 0 must be a clip, got an array"},
      {"Foo", {}, "no function named \"Foo\""},
  };
  for (const Case& c : cases) {
    // Both registered signatures take at least one argument, so if record() ran it would leave
    // args non-empty.
    seen.args.clear();
    try {
      env.invoke(c.name, c.args);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const AvisynthError& e) {
      EXPECT_EQ(std::string(e.msg()), c.message);
    }
    EXPECT_TRUE(seen.args.empty()) << "the function ran despite: " << c.message;
  }
}

TEST(Registry, ErrorsFromTheFunctionPassThrough) {
  host::ScriptEnvironment env;
  env.AddFunction("Fail", "", fail, nullptr);
  try {
    env.invoke("Fail", {});
    ADD_FAILURE();
  } catch (const AvisynthError& e) {
    EXPECT_STREQ(e.msg(), "Fail: as asked");
  }
}

TEST(Registry, RejectsBadRegistrations) {
  host::ScriptEnvironment env;
  EXPECT_THROW(env.AddFunction("", "c", answer_one, nullptr), AvisynthError);
  EXPECT_THROW(env.AddFunction("X", "cf", answer_one, nullptr), AvisynthError);
  EXPECT_THROW(env.AddFunction("X", "c", nullptr, nullptr), AvisynthError);
  // A refused registration leaves no name behind, not even for "X", which was tried twice.
  EXPECT_TRUE(env.function_names().empty());
}

TEST(Evaluate, PutsTheImplicitClipFirstOnlyWhenOneArgumentIsMissing) {
  host::ScriptEnvironment env;
  env.AddFunction("Doppler", "ciii", record, nullptr);
  env.AddFunction("Count", "ii", record, nullptr);
  PClip clip = small_clip();

  // The signature wants four and the text gives three, so the clip goes in front and record()
  // reports 4.
  EXPECT_EQ(env.evaluate(" Doppler ( 96 , -1, +10 ) ", clip).AsInt(), 4);
  ASSERT_EQ(seen.args.size(), 4u);
  EXPECT_EQ(seen.args[0].AsClip(), clip);
  EXPECT_EQ(seen.args[1].AsInt(), 96);
  EXPECT_EQ(seen.args[2].AsInt(), -1);
  EXPECT_EQ(seen.args[3].AsInt(), 10);

  // Without a leading clip in the signature nothing is added.
  EXPECT_EQ(env.evaluate("Count(1, 2)", clip).AsInt(), 2);
  struct Case {
    std::string call;
    std::string message;
  };
  // With two of four given, the clip is not added and the message counts what was written: 2, not
  // 3. With four given the count is already right, so the integer 1 lands in the clip's place and
  // is refused by type.
  const std::vector<Case> bad = {
      {"Doppler(96, 1)", "Doppler: expects 4 arguments, got 2"},
      {"Doppler()", "Doppler: expects 4 arguments, got 0"},
      {"Doppler(1, 96, 1, 10)", "Doppler: argument 0 must be a clip, got an integer"},
      {"Count(1)", "Count: expects 2 arguments, got 1"},
      {"Nope(1)", "no function named \"Nope\""},
  };
  for (const Case& c : bad) {
    try {
      env.evaluate(c.call, clip);
      ADD_FAILURE() << c.call;
    } catch (const AvisynthError& e) {
      EXPECT_EQ(std::string(e.msg()), c.message) << c.call;
    }
  }
  // No implicit clip to give: the count is wrong.
  EXPECT_THROW(env.evaluate("Doppler(96, -1, 10)"), AvisynthError);
}

}  // namespace
