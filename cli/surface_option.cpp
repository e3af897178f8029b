/*
 * Turns the text of a surface option into a name and six integers, and lays parsed surfaces out as
 * the arguments of the gauge call. parse_surface_option splits the text and checks the name, then
 * surface_mistake judges the numbers, partly through is_mistaken, and option_mistake words the
 * field it returns. gauge_arguments and channel_beyond_train_warnings take values as already
 * parsed and do not apply those rules again.
 */
#include "cli/surface_option.h"

#include "cli/command_errors.h"
#include "cli/common_options.h"
#include "plugin/surface_names.h"

namespace cli {

namespace {

// Expects the field that surface_mistake returned for these same values: the default case takes
// the two ends to be equal and prints up_end for both.
std::string option_mistake(SurfaceField field, const std::array<int, 6>& values) {
  const auto& [channel, centre, cup, cdown, up_end, down_end] = values;
  (void)centre;
  (void)down_end;
  switch (field) {
    case SurfaceField::channel:
      return "channel " + std::to_string(channel) + " is not a servo channel; give 1 to 10";
    case SurfaceField::cup:
      return "CUP " + std::to_string(cup) + " must be negative: the deflection shown at UP_END";
    case SurfaceField::cdown:
      return "CDOWN " + std::to_string(cdown) + " must be positive: the deflection shown at DOWN_END";
    default:
      return "UP_END and DOWN_END are both " + std::to_string(up_end) +
             "; they are the offsets at the two ends of the travel";
  }
}

}  // namespace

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
    // A comma must follow each of the first five numbers and none may follow the sixth, so five
    // and seven numbers are both refused. The text 2,0,-30 fails at i = 2, where no comma is left.
    if ((comma == std::string::npos) != (i == 5))
      throw UsageError("--surface '" + text + "' does not hold six numbers" + form);
    std::string field = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    std::optional<int> v = parse_int(field);
    if (!v) throw UsageError("--surface '" + text + "': '" + field + "' is not an integer" + form);
    surface.values[static_cast<size_t>(i)] = *v;
    // After the sixth number comma is npos and this wraps to 0, but the loop ends before `at` is
    // used again.
    at = comma + 1;
  }
  if (const auto mistake = surface_mistake(surface.values))
    throw UsageError("--surface '" + text + "': " + option_mistake(*mistake, surface.values));
  return surface;
}

bool is_mistaken(SurfaceField field, int value) {
  switch (field) {
    case SurfaceField::channel: return value == 0 || !plugin::is_script_channel(value);
    case SurfaceField::cup: return !plugin::is_valid_cup(value);
    case SurfaceField::cdown: return !plugin::is_valid_cdown(value);
    // No single value is wrong here: the two ends are judged against each other in
    // surface_mistake, and the centre has no rule.
    default: return false;
  }
}

std::optional<SurfaceField> surface_mistake(const std::array<int, 6>& values) {
  // The enum's order is the array's order, so a field casts straight to its index. Reordering one
  // without the other would judge the wrong number.
  for (const SurfaceField f : {SurfaceField::channel, SurfaceField::cup, SurfaceField::cdown})
    if (is_mistaken(f, values[static_cast<size_t>(f)])) return f;
  if (values[static_cast<size_t>(SurfaceField::up_end)] == values[static_cast<size_t>(SurfaceField::down_end)])
    return SurfaceField::down_end;
  return std::nullopt;
}

// The list holds 2 + 6 * 7 = 44 values however many surfaces are given, since unused groups are
// filled up. Surfaces after the sixth are left out.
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
    // last_separator goes in as it is, so it must bring its own spaces; with a single name no
    // separator is used.
    if (i > 0) list += i + 1 == plugin::kSurfaceNames.size() ? last_separator : ", ";
    list += plugin::kSurfaceNames[i];
  }
  return list;
}

std::vector<std::string> channel_beyond_train_warnings(const std::vector<SurfaceOption>& surfaces,
                                                       int train_channels) {
  std::vector<std::string> warnings;
  for (const SurfaceOption& s : surfaces) {
    // With a train of 8 channels, a surface on channel 9 gets a warning and one on channel 8 does
    // not.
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
