#include "cli/surface_option.h"

#include "cli/command_errors.h"
#include "cli/common_options.h"
#include "plugin/surface_names.h"

namespace cli {

SurfaceOption parse_surface_option(const std::string& text) {
  const std::string form =
      "; write NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END with six integers, e.g. "
      "--surface elevator=2,0,-30,30,-400,400";
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw UsageError("--surface '" + text + "' has no NAME=" + form);
  SurfaceOption surface;
  surface.name = text.substr(0, eq);
  if (!is_known_surface(surface.name))
    throw UsageError("--surface '" + text + "': '" + surface.name + "' is not a surface; use one of " +
                     known_surface_list());
  size_t at = eq + 1;
  for (int i = 0; i < 6; ++i) {
    size_t comma = text.find(',', at);
    if ((comma == std::string::npos) != (i == 5))
      throw UsageError("--surface '" + text + "' does not hold six numbers" + form);
    std::string field = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    std::optional<int> v = parse_int(field);
    if (!v) throw UsageError("--surface '" + text + "': '" + field + "' is not an integer" + form);
    surface.values[static_cast<size_t>(i)] = *v;
    at = comma + 1;
  }
  // What the module would refuse in its own words, or take and draw nothing.
  const auto& [channel, centre, cup, cdown, up_end, down_end] = surface.values;
  (void)centre;
  const std::string head = "--surface '" + text + "': ";
  if (channel < 1 || channel > kMaxScriptChannel)
    throw UsageError(head + "channel " + std::to_string(channel) + " is not a servo channel; give 1 to 10");
  if (cup >= 0)
    throw UsageError(head + "CUP " + std::to_string(cup) + " must be negative: the deflection shown at UP_END");
  if (cdown <= 0)
    throw UsageError(head + "CDOWN " + std::to_string(cdown) + " must be positive: the deflection shown at DOWN_END");
  if (up_end == down_end)
    throw UsageError(head + "UP_END and DOWN_END are both " + std::to_string(up_end) +
                     "; they are the offsets at the two ends of the travel");
  return surface;
}

std::vector<AVSValue> gauge_arguments(const PClip& clip, int text_size, const std::vector<SurfaceOption>& surfaces) {
  std::vector<AVSValue> args{AVSValue(clip), AVSValue(text_size)};
  for (int g = 0; g < kSurfaceGroups; ++g) {
    if (g < static_cast<int>(surfaces.size())) {
      const SurfaceOption& s = surfaces[static_cast<size_t>(g)];
      args.emplace_back(s.name);
      for (int v : s.values) args.emplace_back(v);
    } else {
      args.emplace_back("");
      for (int i = 0; i < 6; ++i) args.emplace_back(0);
    }
  }
  return args;
}

bool is_known_surface(const std::string& name) {
  for (const char* known : plugin::kSurfaceNames)
    if (name == known) return true;
  return false;
}

std::string known_surface_list(const char* last_separator) {
  std::string list;
  for (size_t i = 0; i < plugin::kSurfaceNames.size(); ++i) {
    if (i > 0) list += i + 1 == plugin::kSurfaceNames.size() ? last_separator : ", ";
    list += plugin::kSurfaceNames[i];
  }
  return list;
}

std::vector<std::string> channel_beyond_train_warnings(const std::vector<SurfaceOption>& surfaces,
                                                       int train_channels) {
  std::vector<std::string> warnings;
  for (const SurfaceOption& s : surfaces) {
    const int channel = s.values[0];
    // Beyond 10 the plugin itself refuses the channel.
    if (train_channels > 0 && channel > train_channels && channel <= kMaxScriptChannel)
      warnings.push_back(s.name + " reads channel " + std::to_string(channel) + ", but the pulse train carries " +
                         std::to_string(train_channels) + " channel" + (train_channels == 1 ? "" : "s") +
                         "; its gauge will not move unless the train changes during the clip");
  }
  return warnings;
}

}  // namespace cli
