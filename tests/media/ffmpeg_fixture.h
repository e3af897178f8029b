// Small media files made with the ffmpeg program for the tests, and ways to
// read files back through ffmpeg/ffprobe as a reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> entries() const;  // names in the folder, sorted

 private:
  std::string path_;
};

// Runs a shell command; returns its exit status and (when wanted) its stdout.
int run(const std::string& command, std::string* out = nullptr);

// Single-quoted for the shell.
std::string quote(const std::string& text);

// ffmpeg -v error -y <args>; fails the test with the command when it fails.
void ffmpeg(const std::string& args);

// A clip of `frames` frames of testsrc at `size` and `rate`, with a two-channel
// tone at `audio_rate` encoded by `audio_codec` (empty: no audio); video ffv1.
void make_clip(const std::string& path, int frames, const std::string& size = "32x24", const std::string& rate = "25",
               const std::string& audio_codec = "pcm_s16le", const std::string& audio_extra = "",
               int audio_rate = 8000);

// Every frame as packed bgr0 in ffmpeg's own (top line first) order.
std::vector<uint8_t> decode_bgr0(const std::string& path);
// The first audio stream as raw interleaved samples of `format` (u8, s16le, s32le, f32le).
std::vector<uint8_t> decode_audio(const std::string& path, const std::string& format);

// ffprobe's value of one entry of a stream ("v:0" or "a:0"), e.g. "nb_read_frames".
std::string probe(const std::string& path, const std::string& stream, const std::string& entry);

bool exists(const std::string& path);

// A file's whole content, "" when it cannot be read; and a file made with `text`.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

extern const bool kQuietFfmpeg;

}  // namespace fixture
