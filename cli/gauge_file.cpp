/*
 * Reads a TOML gauge file into a GaugeFile, and writes a commented starter file from measured
 * servo channels. read_gauge_file loads a bounded amount of text and hands it to parse_gauge_file,
 * which checks size and nesting before toml++ sees it. The top-level keys are then taken in file
 * order, with Checker converting the values, and the first problem found is thrown as a UsageError
 * with path and line. merge_surfaces lays separately given surfaces over those of the file.
 */
#include "cli/gauge_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <toml++/toml.h>

#include "cli/command_errors.h"
#include "cli/toml_nesting.h"
#include "cli/toml_text.h"

namespace cli {

namespace {

// Far beyond any real gauge file (a few KB, [[surface]] blocks three levels
// deep), and well inside what the TOML parser's recursion takes.
constexpr size_t kMaxGaugeFileBytes = 1 << 20;
constexpr int kMaxGaugeNesting = 32;

// A key's position matters: surface() treats 0 as the name and stores key i in values[i - 1],
// which SurfaceField numbers the same way. A new key also changes the size of `seen` and the bound
// of the loop that looks for missing keys.
constexpr const char* kSurfaceKeys[] = {"name", "channel", "centre", "cup", "cdown", "up_end", "down_end"};
// The positions are the case numbers of the switch in panel(), and the first three keys are the
// required ones.
constexpr const char* kPanelKeys[] = {"x", "y", "width", "height", "opacity"};

std::string join(const auto& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

// A surface's number refused on its own, named by its key.
std::string mistake_text(SurfaceField field, int v) {
  // The default case words any other field as cdown, so a further field that is_mistaken can
  // refuse needs a case of its own.
  switch (field) {
    case SurfaceField::channel: return "channel = " + std::to_string(v) + " is not a servo channel; use 1 to 10";
    case SurfaceField::cup: return "cup = " + std::to_string(v) + " must be negative: the deflection shown at up_end";
    default: return "cdown = " + std::to_string(v) + " must be positive: the deflection shown at down_end";
  }
}

// Converts parsed TOML nodes into option values. A method either returns a checked value or throws
// through fail(), so its callers have no error result to test.
class Checker {
 public:
  explicit Checker(const std::string& path) : path_(path) {}

  // The code after a failed check relies on this not returning: integer(), for one, uses its
  // pointer right after the null test.
  [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const {
    throw UsageError(path_ + ":" + std::to_string(where.begin.line) + ": " + what);
  }

  // The table's entries in the order they stand in the file, so that the
  // first problem a reader meets is the one reported.
  static std::vector<std::pair<const toml::key*, const toml::node*>> in_file_order(const toml::table& table) {
    // toml++ keeps a table sorted by key, so file order has to be rebuilt from the source
    // positions. The pairs point into the table and are valid only while it lives.
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (auto&& [key, node] : table) entries.emplace_back(&key, &node);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      const auto& pa = a.first->source().begin;
      const auto& pb = b.first->source().begin;
      return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    return entries;
  }

  // "a string", "an integer", ... for "must be X, got Y".
  static std::string type_name(const toml::node& node) {
    switch (node.type()) {
      case toml::node_type::string: return "a string";
      case toml::node_type::integer: return "an integer";
      case toml::node_type::floating_point: return "a number with a fraction";
      case toml::node_type::boolean: return "a boolean";
      case toml::node_type::array: return "a list";
      case toml::node_type::table: return "a table";
      default: return "a date or time";
    }
  }

  int integer(const toml::key& key, const toml::node& node, const std::string& where) const {
    // as_integer() does not convert, so 1.0 and "1" are both refused.
    const auto* value = node.as_integer();
    if (!value)
      fail(node.source(), std::string(key.str()) + where + " must be an integer, got " + type_name(node));
    const int64_t v = value->get();
    // TOML integers have 64 bits. Testing the range before the cast keeps a large number from
    // turning into a different small one.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      fail(node.source(), std::string(key.str()) + where + " = " + std::to_string(v) + " does not fit a 32-bit integer");
    return static_cast<int>(v);
  }

  // Reads one [[surface]] block in three steps: each key in file order, then the missing keys,
  // then the check of the numbers together. The last step needs the first two, because it reads
  // values that must all have been set.
  SurfaceOption surface(const toml::table& table) const {
    SurfaceOption s;
    bool seen[7] = {};
    for (const auto& [key, node] : in_file_order(table)) {
      const auto* known = std::find_if(std::begin(kSurfaceKeys), std::end(kSurfaceKeys),
                                       [&key = key](const char* k) { return key->str() == k; });
      if (known == std::end(kSurfaceKeys))
        fail(key->source(), "unknown key '" + std::string(key->str()) + "' in [[surface]]; its keys are " +
                                join(kSurfaceKeys));
      const auto field = static_cast<size_t>(known - std::begin(kSurfaceKeys));
      seen[field] = true;
      if (field == 0) {
        const auto* name = node->as_string();
        if (!name) fail(node->source(), "name in [[surface]] must be a string, got " + type_name(*node));
        s.name = name->get();
        if (!is_known_surface(s.name))
          fail(node->source(), "surface name '" + s.name + "' is not one of " + known_surface_list());
      } else {
        // SurfaceOption keeps the Quorvane function's order: channel, centre,
        // Cup, Cdown, up_end, down_end, the same as the keys after name.
        const int v = s.values[field - 1] = integer(*key, *node, " in [[surface]]");
        // The plugin would refuse these too, but without saying where.
        if (is_mistaken(SurfaceField(field - 1), v)) fail(node->source(), mistake_text(SurfaceField(field - 1), v));
      }
    }
    // A missing key has no place of its own, so the error points at the block. With several
    // missing, the first in the order of kSurfaceKeys is named.
    for (size_t field = 0; field < 7; ++field)
      if (!seen[field])
        fail(table.source(), "[[surface]]" + (s.name.empty() ? std::string() : " '" + s.name + "'") + " has no " +
                                 kSurfaceKeys[field] + "; a surface needs " + join(kSurfaceKeys));
    // Every number passed alone: what is left is a travel of nothing.
    if (surface_mistake(s.values))
      fail(table.source(), "[[surface]] '" + s.name + "' has up_end and down_end both " + std::to_string(s.values[4]) +
                               "; they are the offsets at the two ends of the travel");
    return s;
  }

  // x and y may count from the far edge; a negative integer does, as "-N" does.
  compose::PanelLength panel_length(const toml::key& key, const toml::node& node, bool offset) const {
    const std::string name(key.str());
    // An integer is taken as pixels here, while a string goes to parse_panel_length. x = -20 is
    // stored as the magnitude 20 with the last member true. A number with a fraction, such as
    // 35.5, is neither kind and is refused.
    if (const auto* number = node.as_integer()) {
      const int64_t v = number->get();
      // Width and height are read with offset false, since a size has no far edge to count from.
      if (v < 0 && !offset)
        fail(node.source(), name + " = " + std::to_string(v) + " in [panel] must not be negative");
      return {static_cast<double>(v < 0 ? -v : v), false, v < 0};
    }
    const auto* text = node.as_string();
    if (!text)
      fail(node.source(), name + " in [panel] must be pixels (an integer) or a string such as \"35%\", got " +
                              type_name(node));
    const std::optional<compose::PanelLength> length = parse_panel_length(text->get(), offset);
    if (!length)
      fail(node.source(), name + " = \"" + text->get() + "\" in [panel] is not a number of pixels or a percentage" +
                              (offset ? " (a leading '-' counts from the far edge)" : ""));
    return *length;
  }

  FilePanel panel(const toml::node& node) const {
    const toml::table* table = node.as_table();
    if (!table) fail(node.source(), "panel must be a table, written as a [panel] block");
    FilePanel panel;
    // The place is turned into text here because the node goes away with the parsed document when
    // parse_gauge_file returns.
    panel.where = path_ + ":" + std::to_string(node.source().begin.line);
    bool seen[5] = {};
    for (const auto& [key, value] : in_file_order(*table)) {
      const auto* known = std::find_if(std::begin(kPanelKeys), std::end(kPanelKeys),
                                       [&key = key](const char* k) { return key->str() == k; });
      if (known == std::end(kPanelKeys))
        fail(key->source(), "unknown key '" + std::string(key->str()) + "' in [panel]; its keys are " + join(kPanelKeys));
      const auto field = static_cast<size_t>(known - std::begin(kPanelKeys));
      seen[field] = true;
      switch (field) {
        case 0: panel.placement.x = panel_length(*key, *value, true); break;
        case 1: panel.placement.y = panel_length(*key, *value, true); break;
        case 2: panel.placement.width = panel_length(*key, *value, false); break;
        case 3: panel.placement.height = panel_length(*key, *value, false); break;
        default: {
          // value<double>() takes an integer too, so opacity = 1 is accepted. The separate test
          // turns a boolean away whatever the conversion makes of it.
          const std::optional<double> opacity = value->value<double>();
          if (!opacity || value->is_boolean())
            fail(value->source(), "opacity in [panel] must be a number from 0 to 1, got " + type_name(*value));
          if (const std::string fault = opacity_fault(*opacity, "opacity ="); !fault.empty())
            fail(value->source(), fault);
          panel.opacity = *opacity;
        }
      }
    }
    // The loop stops at 3, so height and opacity may be left out and then keep the values
    // FilePanel starts with.
    for (size_t field = 0; field < 3; ++field)
      if (!seen[field])
        fail(node.source(), std::string("[panel] has no ") + kPanelKeys[field] + "; a panel needs x, y and width");
    return panel;
  }

 private:
  // A reference, so the string must outlive the checker. parse_gauge_file meets this by making the
  // checker a local that works on its own path parameter.
  const std::string& path_;
};

}  // namespace

GaugeFile parse_gauge_file(std::string_view text, const std::string& path) {
  // This comes first so that neither the nesting scan nor the parser has to go through an
  // oversized text. The line reported is the one where the bound is crossed: one more than the
  // newlines among the first 1,048,576 bytes.
  if (text.size() > kMaxGaugeFileBytes) {
    const auto line = 1 + std::count(text.begin(), text.begin() + kMaxGaugeFileBytes, '\n');
    throw UsageError(path + ":" + std::to_string(line) + ": the file goes on past " +
                     std::to_string(kMaxGaugeFileBytes >> 20) + " MiB; a gauge file is a few lines");
  }
  // Has to run before toml::parse, whose recursion goes as deep as the nesting. A depth of 32
  // passes and 33 is refused.
  if (const TomlNesting nesting = toml_nesting(text); nesting.depth > kMaxGaugeNesting)
    throw UsageError(path + ":" + std::to_string(nesting.line) + ": nested more than " +
                     std::to_string(kMaxGaugeNesting) +
                     " levels deep; a gauge file holds plain keys and [[surface]] blocks of them");
  toml::table root;
  try {
    root = toml::parse(text, std::string_view(path));
  } catch (const toml::parse_error& e) {
    // toml++ says "Error while parsing <what>: <why>"; the why is the news.
    std::string why(e.description());
    const std::string lead = "Error while parsing ";
    // rfind with position 0 tests for a prefix. "Error while parsing key: bad character" is cut
    // after its first ": " to "bad character", and a description without that lead is kept whole.
    if (why.rfind(lead, 0) == 0 && why.find(": ") != std::string::npos) why = why.substr(why.find(": ") + 2);
    throw UsageError(path + ":" + std::to_string(e.source().begin.line) + ": not valid TOML: " + why);
  }
  const Checker check(path);
  GaugeFile file;
  // Maps each surface name to the line of its block, so that a repeated name can be reported with
  // the place of the first.
  std::map<std::string, int> surface_lines;
  // TOML forbids giving a key twice in one table, so the parser has already refused duplicates and
  // each name comes up once. Keys left out leave their members of GaugeFile as they start.
  for (const auto& [key, node] : Checker::in_file_order(root)) {
    const std::string name(key->str());
    if (name == "text_size") {
      file.text_size = check.integer(*key, *node, "");
      if (*file.text_size < 0)
        check.fail(node->source(), "text_size = " + std::to_string(*file.text_size) +
                                       ": give the text height in 1/8 pixel, 0 (no labels) or more");
    } else if (name == "audio_stream") {
      file.audio_stream = check.integer(*key, *node, "");
      if (*file.audio_stream < 0) check.fail(node->source(), "audio_stream = " + std::to_string(*file.audio_stream) + ": streams count from 0");
    } else if (name == "audio_channel") {
      file.audio_channel = check.integer(*key, *node, "");
      if (*file.audio_channel < 1) check.fail(node->source(), "audio_channel = " + std::to_string(*file.audio_channel) + ": channels count from 1");
    } else if (name == "surface") {
      const auto* surfaces = node->as_array();
      // This test is what allows *entry.as_table() below. toml++ does not count an empty list as a
      // list of tables, so surface = [] is refused as well.
      if (!surfaces || !surfaces->is_array_of_tables())
        check.fail(node->source(), "surface must be a list of tables, written as [[surface]] blocks");
      // A block is checked completely before its name is compared with the earlier ones, so a
      // faulty number in a repeated block is reported ahead of the repetition.
      for (const toml::node& entry : *surfaces) {
        SurfaceOption s = check.surface(*entry.as_table());
        const int line = static_cast<int>(entry.source().begin.line);
        if (auto first = surface_lines.find(s.name); first != surface_lines.end())
          check.fail(entry.source(), "surface '" + s.name + "' is given twice; the first is at line " +
                                         std::to_string(first->second));
        surface_lines[s.name] = line;
        file.surfaces.push_back(std::move(s));
      }
    } else if (name == "panel") {
      file.panel = check.panel(*node);
    } else {
      check.fail(key->source(), "unknown key '" + name +
                                    "'; the file holds text_size, audio_stream, audio_channel, a [panel] table and "
                                    "[[surface]] blocks");
    }
  }
  return file;
}

GaugeFile read_gauge_file(const std::string& path) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on some platforms, and it would then read as an empty
  // file. With the error code overload a path that does not exist gives false instead of an
  // exception, and the open below reports it.
  if (std::filesystem::is_directory(path, ec))
    throw UsageError("gauge file '" + path + "' is a folder; give a .toml file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read gauge file '" + path + "': " + std::strerror(errno) + "; check the path");
  // Read no further than one byte past the bound: the path may be a device or a FIFO.
  std::string text(kMaxGaugeFileBytes + 1, '\0');
  // A shorter file ends this read with the stream in a failed state, which is the normal case, and
  // gcount() tells how much arrived. A file of exactly 1 MiB passes, and the one extra byte is how
  // parse_gauge_file notices a longer one.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return parse_gauge_file(text, path);
}

std::vector<SurfaceOption> merge_surfaces(const std::vector<SurfaceOption>& from_file,
                                          const std::vector<SurfaceOption>& given) {
  // The file's order is kept. A given surface replaces the one of the same name whole, in its old
  // position, and new names are added at the end. If `given` repeats a name, the later entry wins.
  std::vector<SurfaceOption> merged = from_file;
  for (const SurfaceOption& s : given) {
    auto same = std::find_if(merged.begin(), merged.end(), [&](const SurfaceOption& m) { return m.name == s.name; });
    if (same != merged.end())
      *same = s;
    else
      merged.push_back(s);
  }
  return merged;
}

std::string starting_gauge_file(const std::string& input, int stream, int channel,
                                const std::vector<MeasuredServo>& servos) {
  // The name as the comments can hold it, and as a shell reads it back in the command shown.
  const std::string shown = toml_comment_text(input);
  std::string quoted = shown;
  // A name made up of these characters alone is shown without quotes, and any other character,
  // such as a space, puts the whole name in single quotes.
  if (shown.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+./,:@%=") !=
      std::string::npos) {
    quoted = "'";
    // A single quote cannot stand inside single quotes in a shell, so it closes them, adds an
    // escaped quote and opens them again: it's.mp4 becomes 'it'\''s.mp4'.
    for (const char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
  }
  // Apart from audio_stream and audio_channel all of the output is comments or blank lines, so
  // those two keys are what parse_gauge_file finds until the user uncomments more.
  std::ostringstream out;
  out << "# Gauge file for " << shown << ", written by quorvane inspect.\n"
      << "#\n"
      << "# Each block below is one servo channel of the pulse train, commented out.\n"
      << "# For every channel that moves a control surface, remove the '# ' in front\n"
      << "# of its lines, then fill in:\n"
      << "#   name   one of " << known_surface_list() << "\n"
      << "#   cup    the deflection the gauge shows at up_end, negative\n"
      << "#   cdown  the deflection the gauge shows at down_end, positive\n"
      << "# up_end and down_end are the smallest and largest pulse offset measured\n"
      << "# (us from 1520 us); swap them if the surface goes up at the larger one.\n"
      << "# centre is the median offset over the clip: check it is the neutral stick.\n"
      << "# Then draw the gauges with\n"
      << "#   quorvane gauges " << quoted << " -o gauges.mp4 --config THIS_FILE\n"
      << "\n"
      << "# The labels' height in 1/8 pixel; left out, it follows the picture's height\n"
      << "# (128, 16-pixel text, up to 720 lines, in proportion above).\n"
      << "# text_size = 128\n"
      << "audio_stream = " << stream << "\n"
      << "audio_channel = " << channel << "\n";
  // The blocks repeat the names in kSurfaceKeys as plain text, so renaming a key there means
  // changing it here too. Offsets from -400 to 390 with median 5 give centre = 5, up_end = -400
  // and down_end = 390, while the name, cup and cdown are left for the user to fill in. With no
  // servos the file ends after the audio keys.
  for (const MeasuredServo& s : servos) {
    out << "\n# servo channel " << s.channel << ": offsets " << s.min << " to " << s.max << " us, median " << s.median
        << "\n"
        << "# [[surface]]\n"
        << "# name = \"\"\n"
        << "# channel = " << s.channel << "\n"
        << "# centre = " << s.median << "\n"
        << "# cup = 0\n"
        << "# cdown = 0\n"
        << "# up_end = " << s.min << "\n"
        << "# down_end = " << s.max << "\n";
  }
  return out.str();
}

}  // namespace cli
