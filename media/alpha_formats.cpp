#include "media/alpha_formats.h"

#include <cctype>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

#include "media/image_pattern.h"

namespace media {

namespace {

constexpr int kProResQuantiser = 1;

struct AlphaFile {
  const char* extension;
  const char* encoder;
  const char* what;
};

constexpr AlphaFile kAlphaFiles[] = {
    {".mov", "prores_ks", "ProRes 4444"},
    {".webm", "libvpx-vp9", "VP9"},
    {".mkv", "ffv1", "FFV1"},
};

bool ends_with_nocase(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i]) return false;
  return true;
}

}  // namespace

const char* alpha_encoder_name(const std::string& path) {
  if (is_png_name(path)) return "png";
  for (const AlphaFile& f : kAlphaFiles)
    if (ends_with_nocase(path, f.extension)) return f.encoder;
  return nullptr;
}

std::string alpha_formats_text() {
  std::string text;
  for (const AlphaFile& f : kAlphaFiles) text += std::string(text.empty() ? "" : ", ") + f.extension + " (" + f.what + ")";
  return text + " or .png";
}

AVPixelFormat alpha_pixel_format(const AVCodec* codec) {
  if (!codec->pix_fmts) return AV_PIX_FMT_NONE;
  // Packed RGB with alpha where the codec takes it (lossless, no conversion),
  // else the widest YUV with alpha.
  for (AVPixelFormat want : {AV_PIX_FMT_BGRA, AV_PIX_FMT_RGBA, AV_PIX_FMT_YUVA444P10LE, AV_PIX_FMT_YUVA420P})
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
      if (*p == want) return want;
  return AV_PIX_FMT_NONE;
}

void set_alpha_encoder_options(AVCodecContext* c) {
  if (std::strcmp(c->codec->name, "prores_ks") == 0) {
    av_opt_set(c->priv_data, "profile", "4444", 0);
    // The vendor tag that editors expect of ProRes files.
    av_opt_set(c->priv_data, "vendor", "apl0", 0);
    // A fixed quantiser skips the encoder's search for the best one per
    // slice, most of its work; this one keeps the composite within a level
    // or two of the lossless files'.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = kProResQuantiser * FF_QP2LAMBDA;
  } else if (std::strcmp(c->codec->name, "ffv1") == 0) {
    // Version 3 codes slices apart, on as many threads.
    av_opt_set_int(c, "level", 3, 0);
    av_opt_set_int(c, "slices", 16, 0);
  }
}

}  // namespace media
