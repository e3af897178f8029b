#include "media/stream_info_cache.h"

#include <sys/stat.h>

#include <cstring>

#include <memory>
#include <mutex>
#include <vector>

namespace media {

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

bool identify(const std::string& path, FileIdentity& id) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
  id = {s.st_dev, s.st_ino, s.st_size, s.st_mtim};
  return true;
}

struct ParametersFree {
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

// A stream as its headers were read: the fields that reading sets.
struct KnownStream {
  std::unique_ptr<AVCodecParameters, ParametersFree> parameters;
  AVRational time_base{}, r_frame_rate{}, avg_frame_rate{}, sample_aspect_ratio{};
  int64_t start_time = 0, duration = 0, nb_frames = 0;
};

struct KnownFile {
  std::string path;
  FileIdentity id;
  std::vector<KnownStream> streams;
  int64_t start_time = 0, duration = 0, bit_rate = 0;
};

// A render opens one input, a report one more for its thumbnails' gauges:
// the last few files are enough.
constexpr size_t kKnownFiles = 4;

std::mutex g_mutex;
std::vector<std::shared_ptr<const KnownFile>> g_files;  // newest last

bool same_rational(AVRational a, AVRational b) { return a.num == b.num && a.den == b.den; }

// What a stream's header told, against what reading it learnt: each field
// the header sets must be the one read (reading fills in what it leaves out).
bool same_header(const AVCodecParameters& header, const AVCodecParameters& read) {
  auto agrees = [](int64_t told, int64_t learnt) { return told == 0 || told == learnt; };
  return header.codec_type == read.codec_type && header.codec_id == read.codec_id &&
         agrees(header.width, read.width) && agrees(header.height, read.height) &&
         agrees(header.sample_rate, read.sample_rate) &&
         agrees(header.ch_layout.nb_channels, read.ch_layout.nb_channels) &&
         header.extradata_size == read.extradata_size &&
         (header.extradata_size == 0 ||
          std::memcmp(header.extradata, read.extradata, static_cast<size_t>(header.extradata_size)) == 0);
}

}  // namespace

bool take_known_stream_info(const std::string& path, AVFormatContext* format) {
  if (format->ctx_flags & AVFMTCTX_NOHEADER) return false;
  FileIdentity id;
  if (!identify(path, id)) return false;
  std::shared_ptr<const KnownFile> known;
  {
    std::lock_guard lock(g_mutex);
    for (const auto& f : g_files)
      if (f->path == path && f->id == id) known = f;
  }
  if (!known || known->streams.size() != format->nb_streams) return false;
  // The header must list the streams that were read: the same kinds, codecs
  // and clocks, in the same order, and whatever it tells of their pictures
  // and sound as they were read (a file rewritten in place within one tick
  // of the clock keeps its inode and time, and may keep its size).
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    const KnownStream& k = known->streams[i];
    if (!same_header(*s->codecpar, *k.parameters) || !same_rational(s->time_base, k.time_base)) return false;
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    const KnownStream& k = known->streams[i];
    if (avcodec_parameters_copy(s->codecpar, k.parameters.get()) < 0) return false;  // out of memory: read them
    s->r_frame_rate = k.r_frame_rate;
    s->avg_frame_rate = k.avg_frame_rate;
    s->sample_aspect_ratio = k.sample_aspect_ratio;
    s->start_time = k.start_time;
    s->duration = k.duration;
    s->nb_frames = k.nb_frames;
  }
  format->start_time = known->start_time;
  format->duration = known->duration;
  format->bit_rate = known->bit_rate;
  return true;
}

void remember_stream_info(const std::string& path, const AVFormatContext* format) {
  if (format->ctx_flags & AVFMTCTX_NOHEADER) return;
  auto file = std::make_shared<KnownFile>();
  if (!identify(path, file->id)) return;
  file->path = path;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    KnownStream k;
    k.parameters.reset(avcodec_parameters_alloc());
    if (!k.parameters || avcodec_parameters_copy(k.parameters.get(), s->codecpar) < 0) return;
    k.time_base = s->time_base;
    k.r_frame_rate = s->r_frame_rate;
    k.avg_frame_rate = s->avg_frame_rate;
    k.sample_aspect_ratio = s->sample_aspect_ratio;
    k.start_time = s->start_time;
    k.duration = s->duration;
    k.nb_frames = s->nb_frames;
    file->streams.push_back(std::move(k));
  }
  file->start_time = format->start_time;
  file->duration = format->duration;
  file->bit_rate = format->bit_rate;
  std::lock_guard lock(g_mutex);
  std::erase_if(g_files, [&](const auto& f) { return f->path == path; });
  if (g_files.size() == kKnownFiles) g_files.erase(g_files.begin());
  g_files.push_back(std::move(file));
}

}  // namespace media
