#include "media/field_order.h"

#include "media/ffmpeg_helpers.h"
#include "media/media_error.h"

namespace media {

int decoded_field_order(const std::string& path, int stream, int container_order) {
  if (container_order > AV_FIELD_PROGRESSIVE) return container_order;
  try {
    StreamDecoder in(path, stream);
    Frame picture = make_frame();
    if (!in.receive(picture.get())) return container_order;
    if (!picture->interlaced_frame) return AV_FIELD_PROGRESSIVE;
    return picture->top_field_first ? AV_FIELD_TT : AV_FIELD_BB;
  } catch (const MediaError&) {
    return container_order;  // the decode proper will say what is wrong
  }
}

}  // namespace media
