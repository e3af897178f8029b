/*
 * Makes test media and reads it back by running the ffmpeg and ffprobe programs through the shell.
 * Each helper builds a command line, passes its paths through quote(), and hands it to run(),
 * which collects standard output as raw bytes. Making a file checks the exit status, while the
 * decoding and probing helpers return whatever output arrived, so a failed command there shows up
 * as short or empty data.
 */
#include "tests/media/ffmpeg_fixture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "media/ffmpeg_log.h"

namespace fixture {

// FFmpeg's own chatter (damaged input is tested on purpose) stays out of the test log.
const bool kQuietFfmpeg = (media::quiet_ffmpeg_log(), true);

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so the template must be a writable array and not a string
  // literal.
  char name[] = "/tmp/qv-test-XXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int run(const std::string& command, std::string* out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  // Output is read to its end before pclose, since a child still writing to a closed pipe would
  // die of SIGPIPE and spoil the status.
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = pclose(pipe);
  if (out) *out = std::move(text);
  // A death by signal is reported the shell's way: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

void ffmpeg(const std::string& args) {
  std::string command = "ffmpeg -nostdin -v error -y " + args + " 2>&1";
  std::string out;
  int rc = run(command, &out);
  // A fatal assertion only leaves this function; the calling test runs on.
  ASSERT_EQ(rc, 0) << command << "\n" << out;
}

void make_clip(const std::string& path, int frames, const std::string& size, const std::string& rate,
               const std::string& audio_codec, const std::string& audio_extra, int audio_rate) {
  std::string args = "-f lavfi -i testsrc=size=" + size + ":rate=" + rate;
  const size_t slash = rate.find('/');
  // The audio length is frames / fps, so 50 frames at "25" get 2 seconds; "30000/1001" is divided
  // out first.
  const double fps = slash == std::string::npos ? std::stod(rate)
                                                : std::stod(rate.substr(0, slash)) / std::stod(rate.substr(slash + 1));
  if (!audio_codec.empty())
    args += " -f lavfi -i " + quote("aevalsrc=0.8*sin(440*2*PI*t)|0.5*sin(300*2*PI*t)+0.25:s=" +
                                    std::to_string(audio_rate) + ":d=" + std::to_string(frames / fps));
  // testsrc has no end of its own here, so the frame count is what stops the video.
  args += " -frames:v " + std::to_string(frames) + " -c:v ffv1 -pix_fmt bgr0";
  if (!audio_codec.empty()) args += " -c:a " + audio_codec + " " + audio_extra;
  ffmpeg(args + " " + quote(path));
}

std::vector<uint8_t> decode_bgr0(const std::string& path) {
  std::string out;
  run("ffmpeg -nostdin -v error -i " + quote(path) + " -map 0:v:0 -f rawvideo -pix_fmt bgr0 -", &out);
  return std::vector<uint8_t>(out.begin(), out.end());
}

std::vector<uint8_t> decode_audio(const std::string& path, const std::string& format) {
  std::string out;
  run("ffmpeg -nostdin -v error -i " + quote(path) + " -map 0:a:0 -f " + format + " -", &out);
  return std::vector<uint8_t>(out.begin(), out.end());
}

std::string probe(const std::string& path, const std::string& stream, const std::string& entry) {
  std::string out;
  run("ffprobe -v error -count_frames -select_streams " + stream + " -show_entries stream=" + entry +
          " -of default=noprint_wrappers=1:nokey=1 " + quote(path),
      &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace fixture
