// The call parser and the registry's argument check, over any text.
// Invariants: a parsed call written back parses to the same call; a function
// the registry lets run gets exactly its signature's count and types.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "host/call_parser.h"
#include "host/script_environment.h"
#include "tests/support/memory_clip.h"

namespace {

// Handles integers and strings alone, so the fuzz entry checks the types first. Quotes and
// backslashes get a backslash in front, so a"b is written as "a\"b"; a string ends at its first
// zero byte.
std::string write_back(const host::ParsedCall& call) {
  std::string text = call.name + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) text += ", ";
    const AVSValue& v = call.args[i];
    if (v.IsInt()) {
      text += std::to_string(v.AsInt());
    } else {
      text += '"';
      for (const char* p = v.AsString(); *p; ++p) {
        if (*p == '"' || *p == '\\') text += '\\';
        text += *p;
      }
      text += '"';
    }
  }
  return text + ")";
}

// Types are compared before values, so each accessor is used on a value of its own type. Strings
// are compared by content, not by pointer.
bool same(const host::ParsedCall& a, const host::ParsedCall& b) {
  if (a.name != b.name || a.args.size() != b.args.size()) return false;
  for (size_t i = 0; i < a.args.size(); ++i) {
    const AVSValue &x = a.args[i], &y = b.args[i];
    if (x.IsInt() != y.IsInt() || x.IsString() != y.IsString()) return false;
    if (x.IsInt() && x.AsInt() != y.AsInt()) return false;
    if (x.IsString() && std::string(x.AsString()) != y.AsString()) return false;
  }
  return true;
}

// params is the registered signature and doubles as the expectation; ran tells the fuzz entry
// whether the function was reached.
struct Seen {
  const char* params;
  bool ran = false;
};

// Checks what it was given against the signature it was registered with.
AVSValue record(AVSValue args, void* user_data, IScriptEnvironment*) {
  auto* seen = static_cast<Seen*>(user_data);
  seen->ran = true;
  const std::string params = seen->params;
  if (!args.IsArray() || args.ArraySize() != static_cast<int>(params.size()))
    fuzz::fail("a function ran with the wrong argument count for '" + params + "'");
  for (size_t i = 0; i < params.size(); ++i) {
    const AVSValue& a = args[static_cast<int>(i)];
    // 'c' needs a clip that is not null and 'i' an integer; any other letter is taken as a string.
    const bool ok = params[i] == 'c' ? a.IsClip() && a.AsClip() : params[i] == 'i' ? a.IsInt() : a.IsString();
    if (!ok) fuzz::fail("argument " + std::to_string(i) + " does not fit '" + params + "'");
  }
  return AVSValue(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  host::ParsedCall call;
  try {
    call = host::parse_call(text);
  } catch (const AvisynthError&) {
    // Refusing the text is a valid outcome; the checks below are for text that parses.
    return 0;
  }
  for (const AVSValue& v : call.args)
    if (!v.IsInt() && !v.IsString()) fuzz::fail("the parser made a value that is neither an integer nor a string");
  const std::string again = write_back(call);
  try {
    if (!same(host::parse_call(again), call)) fuzz::fail("'" + again + "' parses to another call");
  } catch (const AvisynthError& e) {
    fuzz::fail("'" + again + "' written back does not parse: " + e.what());
  }

  // The registry: the script functions' own signatures and a few more.
  static Seen seen[] = {{"c"}, {"ciii"}, {"csiiiiiisiiiiiisiiiiiisiiiiiisiiiiiisiiiiii"}, {""}, {"is"}, {"ci"}};
  // Names pair with seen by index. Quorvane appears twice, so one name is registered with a long
  // and a short signature.
  static const char* names[] = {"QuorvaneCalibrate", "Doppler", "Quorvane", "Nothing", "Mixed", "Quorvane"};
  host::ScriptEnvironment env;
  for (size_t i = 0; i < sizeof seen / sizeof seen[0]; ++i) env.AddFunction(names[i], seen[i].params, record, &seen[i]);
  const VideoInfo vi = test_support::rgb32_info(8, 8, 25, 1, 2, 8000, SAMPLE_INT16, 1, 640);
  PClip clip = new test_support::MemoryClip(vi, {}, {});
  // seen is static and keeps its flags between inputs, so they are cleared before the call is
  // evaluated.
  for (Seen& s : seen) s.ran = false;
  try {
    env.evaluate(text, clip);
  } catch (const AvisynthError&) {
    // record aborts on a mismatch and throws nothing itself, so a flag set here means a function
    // ran although the call ended in an error.
    for (const Seen& s : seen)
      if (s.ran) fuzz::fail("a call the registry refused still ran");
  }
  return 0;
}
