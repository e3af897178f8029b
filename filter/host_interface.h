// The plugin's view of its host: the clip, frame, value and environment types
// that a frame server hands to a filter module, and nothing more.
//
// The module and the host are built from this one header. Objects cross the
// module boundary only through virtual calls and reference-counted handles,
// so either side may create what the other releases.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Pixel types: RGB32 holds all bits of CS_BGR32.
constexpr int CS_BGR = 1 << 28;
constexpr int CS_YUV = 1 << 29;
constexpr int CS_INTERLEAVED = 1 << 30;
constexpr int CS_BGR24 = 1 | CS_BGR | CS_INTERLEAVED;
constexpr int CS_BGR32 = 2 | CS_BGR | CS_INTERLEAVED;  // 0x50000002
constexpr int CS_YUY2 = 4 | CS_YUV | CS_INTERLEAVED;

// Audio sample types, one bit each.
constexpr int SAMPLE_INT8 = 1 << 0;
constexpr int SAMPLE_INT16 = 1 << 1;
constexpr int SAMPLE_INT24 = 1 << 2;
constexpr int SAMPLE_INT32 = 1 << 3;
constexpr int SAMPLE_FLOAT = 1 << 4;

constexpr int AVISYNTH_INTERFACE_VERSION = 2;

// Bytes of one sample of the given type; 0 for a type we do not know.
constexpr int bytes_per_sample(int sample_type) {
  switch (sample_type) {
    case SAMPLE_INT8: return 1;
    case SAMPLE_INT16: return 2;
    case SAMPLE_INT24: return 3;
    case SAMPLE_INT32: return 4;
    case SAMPLE_FLOAT: return 4;
    default: return 0;
  }
}

struct VideoInfo {
  int width = 0;   // pixels
  int height = 0;  // lines
  int fps_numerator = 0;
  int fps_denominator = 1;
  int num_frames = 0;
  int pixel_type = 0;
  int audio_samples_per_second = 0;  // 0: the clip has no audio
  int sample_type = SAMPLE_INT16;
  int64_t num_audio_samples = 0;  // sample frames
  int nchannels = 0;

  bool HasVideo() const { return width != 0; }
  bool HasAudio() const { return audio_samples_per_second != 0; }
  bool IsRGB32() const { return (pixel_type & CS_BGR32) == CS_BGR32; }
  int BytesPerChannelSample() const { return bytes_per_sample(sample_type); }
  int BytesPerAudioSample() const { return nchannels * BytesPerChannelSample(); }
  // Bytes of one picture row, not counting any alignment padding.
  int RowSize() const { return IsRGB32() ? width * 4 : (pixel_type & CS_BGR24) == CS_BGR24 ? width * 3 : width * 2; }
};

// The one exception type: ThrowError throws it, the host catches it.
class AvisynthError : public std::runtime_error {
 public:
  explicit AvisynthError(const std::string& message) : std::runtime_error(message) {}
  const char* msg() const { return what(); }
};

// Intrusive reference count shared by every handle type. Handles may change
// hands between the decoder threads and the filter thread, so the count is
// atomic; everything else about a frame or a clip is used by one thread at a
// time.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted() = default;

  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int RefCount() const { return refs_.load(std::memory_order_acquire); }

 private:
  std::atomic<int> refs_{0};
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* p) : p_(p) { if (p_) p_->AddRef(); }  // NOLINT: implicit, as hosts allow
  Handle(const Handle& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  Handle(Handle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~Handle() { if (p_) p_->Release(); }
  Handle& operator=(Handle o) noexcept { std::swap(p_, o.p_); return *this; }

  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Handle& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

// A picture in memory. Rows are GetPitch() bytes apart; for RGB32 the row at
// the read or write pointer is the bottom line of the picture.
class VideoFrame : public RefCounted {
 public:
  virtual const uint8_t* GetReadPtr() const = 0;
  virtual uint8_t* GetWritePtr() = 0;  // only on a frame that nobody shares
  virtual int GetPitch() const = 0;
  virtual int GetRowSize() const = 0;  // bytes of picture in a row
  virtual int GetHeight() const = 0;   // rows
  bool IsWritable() const { return RefCount() == 1; }
};
using PVideoFrame = Handle<VideoFrame>;

class IScriptEnvironment;

class IClip : public RefCounted {
 public:
  virtual int GetVersion() { return AVISYNTH_INTERFACE_VERSION; }
  virtual PVideoFrame GetFrame(int n, IScriptEnvironment* env) = 0;
  virtual bool GetParity(int n) = 0;
  // Fills count sample frames (nchannels interleaved samples each) from start.
  virtual void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) = 0;
  virtual void SetCacheHints(int cachehints, int frame_range) = 0;
  virtual const VideoInfo& GetVideoInfo() = 0;
};
using PClip = Handle<IClip>;

// A script value: nothing, a clip, an integer, a string or an array.
class AVSValue {
 public:
  enum class Type { kVoid, kClip, kInt, kString, kArray };

  AVSValue() = default;
  AVSValue(PClip c) : type_(Type::kClip), clip_(std::move(c)) {}  // NOLINT
  AVSValue(IClip* c) : AVSValue(PClip(c)) {}                      // NOLINT
  AVSValue(int i) : type_(Type::kInt), int_(i) {}                 // NOLINT
  AVSValue(const char* s) : type_(Type::kString), string_(s) {}   // NOLINT
  AVSValue(std::string s) : type_(Type::kString), string_(std::move(s)) {}  // NOLINT
  AVSValue(std::vector<AVSValue> a) : type_(Type::kArray), array_(std::move(a)) {}  // NOLINT

  Type type() const { return type_; }
  bool Defined() const { return type_ != Type::kVoid; }
  bool IsClip() const { return type_ == Type::kClip; }
  bool IsInt() const { return type_ == Type::kInt; }
  bool IsString() const { return type_ == Type::kString; }
  bool IsArray() const { return type_ == Type::kArray; }

  // The accessors expect the matching type; the registry has checked it.
  PClip AsClip() const { return clip_; }
  int AsInt() const { return int_; }
  const char* AsString() const { return string_.c_str(); }
  int ArraySize() const { return static_cast<int>(array_.size()); }
  const AVSValue& operator[](int i) const { return array_.at(static_cast<size_t>(i)); }

 private:
  Type type_ = Type::kVoid;
  PClip clip_;
  int int_ = 0;
  std::string string_;
  std::vector<AVSValue> array_;
};

class IScriptEnvironment {
 public:
  using ApplyFunc = AVSValue (*)(AVSValue args, void* user_data, IScriptEnvironment* env);

  virtual ~IScriptEnvironment() = default;
  // Registers a script function; params is its signature: c clip, i int, s string.
  virtual void AddFunction(const char* name, const char* params, ApplyFunc apply, void* user_data) = 0;
  [[noreturn]] virtual void ThrowError(const char* message) = 0;
  // A new frame of vi's format, held only by the caller, rows aligned to align bytes.
  virtual PVideoFrame NewVideoFrame(const VideoInfo& vi, int align = 16) = 0;
  // Afterwards the frame shows the same picture and is held only by the caller.
  virtual bool MakeWritable(PVideoFrame* frame) = 0;
};

// The base of filters: holds the child and a copy of its format, and passes
// every clip operation on to the child.
class GenericVideoFilter : public IClip {
 public:
  explicit GenericVideoFilter(PClip clip) : child(std::move(clip)), vi(child->GetVideoInfo()) {}

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override { return child->GetFrame(n, env); }
  bool GetParity(int n) override { return child->GetParity(n); }
  void GetAudio(void* buf, int64_t start, int64_t count, IScriptEnvironment* env) override {
    child->GetAudio(buf, start, count, env);
  }
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi; }

 protected:
  PClip child;
  VideoInfo vi;
};

// The module's one entry point, called once after the host loads it.
extern "C" const char* AvisynthPluginInit2(IScriptEnvironment* env);
