/*
 * Shell command lines built around QV_COMMAND_PATH are run through fixture::run, with their output
 * redirected into hidden files in the test's temporary folder. Those files are read back into an
 * Outcome and deleted, so a run leaves behind just what the program itself wrote. The clip maker
 * and the gauge text edit are independent helpers that prepare inputs for such runs.
 */
#include "tests/cli/command_runner.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace clitest {

Outcome quorvane(const std::string& args, const fixture::TempDir& dir) {
  const std::string err_file = dir.path() + "/.stderr";  // a hidden name the assertions skip
  Outcome outcome;
  outcome.exit_code = fixture::run(std::string(QV_COMMAND_PATH) + " " + args + " 2>" + fixture::quote(err_file));
  std::ifstream in(err_file);
  std::stringstream text;
  text << in.rdbuf();
  outcome.err = text.str();
  std::remove(err_file.c_str());
  return outcome;
}

namespace {

std::string slurp_and_remove(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  return text.str();
}

}  // namespace

Outcome in_folder(const std::string& args, const fixture::TempDir& dir, const std::string& input) {
  // Hidden names the assertions on the folder's files skip.
  const std::string out_file = dir.path() + "/.stdout", err_file = dir.path() + "/.stderr";
  // A trailing '|' decides where the input goes. "cat f.mkv |" is put before the program and "<
  // f.mkv" after its arguments. In a pipeline the shell reports the last command's status, so the
  // exit code is the program's in both forms.
  const bool piped = !input.empty() && input.back() == '|';
  std::string command = "cd " + fixture::quote(dir.path()) + " && " + (piped ? input + " " : "") + QV_COMMAND_PATH +
                        " " + args + (piped ? "" : " " + (input.empty() ? std::string("< /dev/null") : input)) +
                        " >" + fixture::quote(out_file) + " 2>" + fixture::quote(err_file);
  Outcome outcome;
  outcome.exit_code = fixture::run(command);
  outcome.out = slurp_and_remove(out_file);
  outcome.err = slurp_and_remove(err_file);
  return outcome;
}

void make_pulse_clip(const std::string& path, int frames, const std::string& size, const std::string& audio_codec,
                     int rate) {
  // Rising edges of one cycle: channel k spans edge k to edge k+1.
  const int widths_us[8] = {1100, 1520, 1900, 1300, 1700, 1520, 1450, 1600};
  // Nine pulses bound eight channels. Edges fall at 0, 1100, 2620 us and so on up to 12090 us,
  // which leaves a long gap before the 20 ms cycle repeats. std::to_string keeps six decimals,
  // enough for whole microseconds.
  std::string pulses;
  double edge = 0;
  for (int k = 0; k <= 8; ++k) {
    if (k) pulses += "+";
    pulses += "between(mod(t,0.02)," + std::to_string(edge) + "," + std::to_string(edge + 0.0004) + ")";
    if (k < 8) edge += widths_us[k] * 1e-6;
  }
  const double seconds = frames / 25.0;
  // The '|' separates the two channels. min() caps the summed pulses at 1, so the train swings
  // between -0.7 and 0.7.
  std::string expression = "0.7*(2*min(1," + pulses + ")-1)|0.3*sin(1000*2*PI*t)";
  // Commas separate filters in a filter graph: escape the expression's own.
  for (size_t at = 0; (at = expression.find(',', at)) != std::string::npos; at += 2) expression.insert(at, "\\");
  const std::string audio = "aevalsrc=" + expression + ":s=" + std::to_string(rate) + ":d=" + std::to_string(seconds);
  // -t, not -frames:v: the latter stops the audio at the last picture's start,
  // leaving the last frame's window without its sound.
  fixture::ffmpeg("-f lavfi -i testsrc=size=" + size + ":rate=25 -f lavfi -i " + fixture::quote(audio) + " -t " +
                  std::to_string(seconds) + " -c:v ffv1 -pix_fmt bgr0 -c:a " + audio_codec + " " + fixture::quote(path));
}

std::string fill_in_surface(std::string text, int servo, const std::string& name, int cup, int cdown) {
  // The colon ends the number, so servo 1 does not match the heading of servo 10. A servo without
  // a heading leaves the text unchanged.
  const size_t head = text.find("# servo channel " + std::to_string(servo) + ":");
  if (head == std::string::npos) return text;
  const size_t at = text.find('\n', head) + 1;
  // The last block may have no blank line after it; npos is then cut down to the text's size.
  const size_t end = std::min(text.find("\n\n", at), text.size());
  std::string block = text.substr(at, end - at);
  block = std::regex_replace(block, std::regex("^# ", std::regex::multiline), "");
  block = std::regex_replace(block, std::regex("name = \"\""), "name = \"" + name + "\"");
  block = std::regex_replace(block, std::regex("cup = 0"), "cup = " + std::to_string(cup));
  block = std::regex_replace(block, std::regex("cdown = 0"), "cdown = " + std::to_string(cdown));
  return text.replace(at, end - at, block);
}

}  // namespace clitest
