#include "media/field_order.h"

#include "media/ffmpeg_helpers.h"
#include "media/media_error.h"

namespace media {

namespace {

// The stream's first packet decoded alone, then the decoder drained: one
// that holds pictures back for reordering (H.264 with B-frames) gives the
// first at once, rather than after decoding the next few (at 4K, 80 ms
// more). False when that packet gives no picture by itself.
bool first_packet_picture(StreamDecoder& in, AVFrame* picture) {
  while (av_read_frame(in.format.get(), in.packet.get()) >= 0) {
    const bool ours = in.packet->stream_index == in.stream->index;
    const int sent = ours ? avcodec_send_packet(in.decoder.get(), in.packet.get()) : 0;
    av_packet_unref(in.packet.get());
    if (!ours) continue;
    if (sent < 0) return false;
    avcodec_send_packet(in.decoder.get(), nullptr);
    return avcodec_receive_frame(in.decoder.get(), picture) == 0;
  }
  return false;
}

}  // namespace

int decoded_field_order(const std::string& path, int stream, int container_order) {
  if (container_order > AV_FIELD_PROGRESSIVE) return container_order;
  try {
    Frame picture = make_frame();
    bool decoded = false;
    {
      // One thread: frame threads would each decode a picture first.
      StreamDecoder in(path, stream, true);
      decoded = first_packet_picture(in, picture.get());
    }
    // A stream that opens on a picture needing others: the first that does
    // decode, as the render meets it.
    if (!decoded) {
      StreamDecoder in(path, stream, true);
      decoded = in.receive(picture.get());
    }
    if (!decoded) return container_order;
    if (!picture->interlaced_frame) return AV_FIELD_PROGRESSIVE;
    return picture->top_field_first ? AV_FIELD_TT : AV_FIELD_BB;
  } catch (const MediaError&) {
    return container_order;  // the decode proper will say what is wrong
  }
}

}  // namespace media
