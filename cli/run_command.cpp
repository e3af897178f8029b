// quorvane run INPUT -o OUTPUT 'FUNCTION(ARG, ...)': any function the plugin
// registered, integers and double-quoted strings as arguments; when the
// signature starts with a clip and the call leaves it out, the input goes first.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <memory>

#include "cli/command_errors.h"
#include "cli/commands.h"
#include "cli/render_pipeline.h"
#include "host/call_parser.h"

namespace cli {

namespace {

struct RunOptions {
  RenderOptions render;
  std::string call;
};

std::string signature_text(const host::FunctionInfo& f) {
  std::string text = f.name + "(";
  for (size_t i = 0; i < f.params.size(); ++i) {
    if (i) text += ", ";
    text += f.params[i] == 'c' ? "clip" : f.params[i] == 'i' ? "int" : f.params[i] == 's' ? "string" : "?";
  }
  return text + ")";
}

// The command line's own mistakes are usage errors (exit 2); the registry
// would catch them too, but only as a runtime failure of the call.
std::vector<AVSValue> checked_arguments(host::ScriptEnvironment& env, const std::string& call, const PClip& source,
                                        std::string* name) {
  host::ParsedCall parsed = host::parse_call(call);  // checked before: check_call_text
  const host::FunctionInfo* f = env.find_function(parsed.name);
  if (!f) {
    std::string known;
    for (const std::string& n : env.function_names()) known += (known.empty() ? "" : ", ") + n;
    throw UsageError("the plugin has no function named '" + parsed.name + "'; it has " +
                     (known.empty() ? std::string("none") : known));
  }
  const size_t parsed_count = parsed.args.size();
  std::vector<AVSValue> args = host::with_implicit_clip(*f, std::move(parsed.args), source);
  // The count in words that know about the implicit clip; the types in the registry's own.
  if (args.size() != f->params.size()) {
    const size_t n = f->params.size();
    const bool clip_first = n > 0 && f->params[0] == 'c';
    throw UsageError(f->name + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", " +
                     signature_text(*f) +
                     (clip_first ? ", or " + std::to_string(n - 1) + " leaving out the clip" : std::string()) +
                     "; the call gives " + std::to_string(parsed_count));
  }
  if (const std::string fault = host::argument_fault(*f, args); !fault.empty())
    throw UsageError(fault + "; it takes " + signature_text(*f));
  *name = f->name;
  return args;
}

// Doppler reads a tone, as it is; the other functions read a pulse train.
// The module's own checks answer the call, not the command's.
AudioPurpose run_purpose(const std::string& call) {
  std::string name = host::parse_call(call).name;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "doppler") return {AudioUse::doppler, "", false};
  return {AudioUse::pulse, name == "quorvane" ? "the gauges" : "the overlay", false};
}

// A malformed call is told before the input is opened or its audio surveyed.
void check_call_text(const std::string& call) {
  try {
    host::parse_call(call);
  } catch (const AvisynthError& e) {
    throw UsageError(std::string(e.what()) + " in '" + call + "'; write NAME(ARG, ...) with integers and \"strings\"");
  }
}

}  // namespace

void add_run_command(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* sub = app.add_subcommand("run", "call any function of the plugin, e.g. 'Doppler(128, 93, 12)'");
  add_render_options(*sub, options->render);
  sub->add_option("CALL", options->call, "FUNCTION(ARG, ...): integers and double-quoted strings")->required();
  sub->callback([options, &action] {
    action = [options] {
      const RunOptions o = *options;
      check_call_text(o.call);
      render(o.render, [&o](host::ScriptEnvironment& env, const PClip& source) {
        std::string name;
        std::vector<AVSValue> args = checked_arguments(env, o.call, source, &name);
        return expect_clip(env.invoke(name, args), name);
      }, run_purpose(o.call));
    };
  });
}

}  // namespace cli
