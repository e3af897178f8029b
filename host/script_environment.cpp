/*
 * Keeps the table of script functions and runs them by name. A call given as text is parsed, may
 * get the implicit clip put in front, and then takes the same path as a direct call: lookup, a
 * check of count and types against the signature letters, then the function itself. Faults leave
 * as AvisynthError. The frame methods hand their work to the frame code and share no state with
 * the table.
 */
#include "host/script_environment.h"

#include "host/call_parser.h"
#include "host/video_frame.h"

namespace host {
namespace {

const char* type_phrase(const AVSValue& v) {
  switch (v.type()) {
    case AVSValue::Type::kVoid: return "nothing";
    case AVSValue::Type::kClip: return v.AsClip() ? "a clip" : "an empty clip";
    case AVSValue::Type::kInt: return "an integer";
    case AVSValue::Type::kString: return "a string";
    case AVSValue::Type::kArray: return "an array";
  }
  return "an unknown value";
}

const char* param_phrase(char p) {
  switch (p) {
    case 'c': return "a clip";
    case 'i': return "an integer";
    default: return "a string";
  }
}

// The default case means 's', since AddFunction lets only c, i and s into a signature.
bool matches(char p, const AVSValue& v) {
  switch (p) {
    case 'c': return v.IsClip() && v.AsClip();  // a null clip would only crash the function
    case 'i': return v.IsInt();
    default: return v.IsString();
  }
}

}  // namespace

std::string argument_fault(const FunctionInfo& f, const std::vector<AVSValue>& args) {
  const size_t want = f.params.size();
  // The count is settled first, so the loop below can index args by parameter.
  if (args.size() != want) {
    return f.name + ": expects " + std::to_string(want) + (want == 1 ? " argument" : " arguments") + ", got " +
           std::to_string(args.size());
  }
  for (size_t i = 0; i < want; ++i) {
    if (!matches(f.params[i], args[i])) {
      return f.name + ": argument " + std::to_string(i) + " must be " + param_phrase(f.params[i]) + ", got " +
             type_phrase(args[i]);
    }
  }
  return {};
}

std::vector<AVSValue> with_implicit_clip(const FunctionInfo& f, std::vector<AVSValue> args, const PClip& implicit_clip) {
  // With signature "cii", two arguments get the clip in front and three stay as they are. One also
  // stays as it is, so the later count check reports the number the caller wrote.
  if (implicit_clip && !f.params.empty() && f.params[0] == 'c' && args.size() + 1 == f.params.size()) {
    args.insert(args.begin(), AVSValue(implicit_clip));
  }
  return args;
}

// The checks come before the table is touched, so a refused registration leaves it unchanged. Null
// params means a function without arguments. The name and signature are copied; user_data is kept
// as a bare pointer.
void ScriptEnvironment::AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) {
  if (name == nullptr || *name == '\0') ThrowError("AddFunction: empty function name");
  if (params == nullptr) params = "";
  for (const char* p = params; *p; ++p) {
    if (*p != 'c' && *p != 'i' && *p != 's') {
      ThrowError(("AddFunction: \"" + std::string(name) + "\" has an unknown parameter type '" + *p + "'").c_str());
    }
  }
  if (apply == nullptr) ThrowError(("AddFunction: \"" + std::string(name) + "\" has no function").c_str());
  FunctionInfo info{name, params, apply, user_data};
  for (FunctionInfo& f : functions_) {
    if (f.name == info.name) {
      f = std::move(info);  // the later registration wins, in the earlier one's place
      return;
    }
  }
  functions_.push_back(std::move(info));
}

void ScriptEnvironment::ThrowError(const char* message) { throw AvisynthError(message ? message : ""); }

PVideoFrame ScriptEnvironment::NewVideoFrame(const VideoInfo& vi, int align) { return new_frame(vi, align); }

bool ScriptEnvironment::MakeWritable(PVideoFrame* frame) {
  // A count of 1 means the caller holds the only reference and may write in place.
  if (frame == nullptr || !*frame || (*frame)->RefCount() <= 1) return false;
  *frame = copy_frame(**frame);
  return true;
}

// The pointer goes into the vector, so a later AddFunction may invalidate it.
const FunctionInfo* ScriptEnvironment::find_function(const std::string& name) const {
  for (const FunctionInfo& f : functions_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::vector<std::string> ScriptEnvironment::function_names() const {
  std::vector<std::string> names;
  names.reserve(functions_.size());
  for (const FunctionInfo& f : functions_) names.push_back(f.name);
  return names;
}

AVSValue ScriptEnvironment::invoke(const std::string& name, const std::vector<AVSValue>& args) {
  const FunctionInfo* f = find_function(name);
  if (f == nullptr) ThrowError(("no function named \"" + name + "\"").c_str());
  if (const std::string fault = argument_fault(*f, args); !fault.empty()) ThrowError(fault.c_str());
  // Copy what we need: the function may register others and move the table.
  ApplyFunc apply = f->apply;
  void* user_data = f->user_data;
  // The function receives its arguments as one value built from the whole list.
  return apply(AVSValue(args), user_data, this);
}

AVSValue ScriptEnvironment::evaluate(const std::string& call_text, const PClip& implicit_clip) {
  ParsedCall call = parse_call(call_text);
  const FunctionInfo* f = find_function(call.name);
  // Must precede the next line, which dereferences f to read the signature.
  if (f == nullptr) ThrowError(("no function named \"" + call.name + "\"").c_str());
  return invoke(call.name, with_implicit_clip(*f, std::move(call.args), implicit_clip));
}

}  // namespace host
