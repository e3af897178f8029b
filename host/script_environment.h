// The core's environment: frames, errors and the registry of script functions.
//
// Used from one thread at a time, like the filters it serves.
#pragma once

#include <string>
#include <vector>

#include "filter/host_interface.h"

namespace host {

struct FunctionInfo {
  std::string name, params;  // params: one letter per argument, c clip, i int, s string
  IScriptEnvironment::ApplyFunc apply;
  void* user_data;
};

// What is wrong with args as the arguments of f, in the words invoke() throws
// ("Doppler: argument 2 must be an integer, got a string"), or "" when they fit.
std::string argument_fault(const FunctionInfo& f, const std::vector<AVSValue>& args);

// args with implicit_clip put first when f's signature starts with a clip and
// args are one fewer than it asks for; otherwise args as they are.
std::vector<AVSValue> with_implicit_clip(const FunctionInfo& f, std::vector<AVSValue> args, const PClip& implicit_clip);

class ScriptEnvironment : public IScriptEnvironment {
 public:
  // A name registered again keeps its place in the order but the later registration wins, as a script
  // host lets a later plugin override an earlier one. Names are case-sensitive.
  void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) override;
  [[noreturn]] void ThrowError(const char* message) override;  // throws AvisynthError(message)
  PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = 16) override;
  bool MakeWritable(PVideoFrame* frame) override;  // copies only when the frame is shared; true if it copied

  const FunctionInfo* find_function(const std::string& name) const;  // nullptr if unknown
  std::vector<std::string> function_names() const;                   // in registration order

  // Calls a registered function with positional args after checking their count and types against its
  // signature. Throws AvisynthError naming the function and the fault, e.g.
  // "Quorvane: expects 44 arguments, got 3", "Doppler: argument 2 must be an integer, got a string",
  // "no function named \"Foo\"". Arguments are counted from 0, the clip first.
  AVSValue invoke(const std::string& name, const std::vector<AVSValue>& args);

  // Parses call_text (see call_parser.h) and invokes it. When the signature starts with a clip and the
  // call gives one argument fewer than the signature, implicit_clip goes first.
  AVSValue evaluate(const std::string& call_text, const PClip& implicit_clip = {});

 private:
  std::vector<FunctionInfo> functions_;
};

}  // namespace host
