// The --surface option of `gauges`: NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END,
// the numbers in the order of the Quorvane function's groups.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/pulse_train_limits.h"
#include "filter/host_interface.h"

namespace cli {

struct SurfaceOption {
  std::string name;
  std::array<int, 6> values{};  // channel, centre, Cup, Cdown, up_end, down_end
};

// The numbers of a surface, as they stand in SurfaceOption::values.
enum class SurfaceField { channel, centre, cup, cdown, up_end, down_end };

// Whether the module would refuse this number of a surface, or take it and
// draw nothing (channel 0): the channel, CUP and CDOWN are judged alone.
bool is_mistaken(SurfaceField field, int value);

// The first of a surface's numbers that is mistaken, or down_end where it
// equals up_end (a travel of nothing); none when all is well. --surface and
// the gauge file both refuse by it, each in its own words.
std::optional<SurfaceField> surface_mistake(const std::array<int, 6>& values);

constexpr int kSurfaceGroups = 6;
constexpr int kMaxScriptChannel = base::kMaxDecodedChannels;

// Throws UsageError naming the text and the expected form, or the surface
// names when NAME is none of them.
SurfaceOption parse_surface_option(const std::string& text);

// A gauge on a channel the train does not carry (train_channels of them; 0:
// unknown) will not move: one warning each, without the command's prefix.
std::vector<std::string> channel_beyond_train_warnings(const std::vector<SurfaceOption>& surfaces,
                                                       int train_channels);

// The arguments of Quorvane(clip, text size, six groups): the given surfaces
// in order, then groups with an empty name, which the plugin skips.
std::vector<AVSValue> gauge_arguments(const PClip& clip, int text_size, const std::vector<SurfaceOption>& surfaces);

// The names the plugin knows; it would silently skip any other.
bool is_known_surface(const std::string& name);
// "rudder, left_aileron, ..., right_aileron", for messages; the last two
// names are joined by last_separator ("rudder, ... right_flap or right_aileron").
std::string known_surface_list(const char* last_separator = ", ");

}  // namespace cli
