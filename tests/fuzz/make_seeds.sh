#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into tests/fuzz/<target>/.
# The binary seeds follow fuzz_input.h: little-endian parameters first, then
# the payload. Run again only to change the seeds; the files are kept in git.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
mkdir -p call_parser_fuzz pulse_decoder_fuzz gauges_fuzz text_overlay_fuzz media_source_fuzz

# Calls as the command's `run` takes them, and some it refuses.
printf 'QuorvaneCalibrate()' > call_parser_fuzz/calibrate
printf 'Doppler(96, 85, 12)' > call_parser_fuzz/doppler
printf 'Quorvane(128, "elevator", 3, 0, -20, 30, -400, 400, "rudder", 4, 0, -30, 30, -500, 500)' > call_parser_fuzz/gauges
printf 'Mixed( -2147483648 , "a\\"b\\\\c")' > call_parser_fuzz/escapes
printf 'Doppler(96, "85"' > call_parser_fuzz/unclosed

python3 - <<'PY'
import struct, math

def pulse_window(rate, frames, widths_us, channels=1, int16=True):
    # Rising edges 400 us high pulses, one channel per edge-to-edge span, a
    # 20 ms cycle with its sync gap; the train on channel 0.
    out = bytearray()
    cycle = 0.02
    edges = [0.0]
    for w in widths_us:
        edges.append(edges[-1] + w * 1e-6)
    for i in range(frames):
        t = (i / rate) % cycle
        high = any(e <= t < e + 0.0004 for e in edges)
        v = 0.7 if high else -0.7
        for c in range(channels):
            s = v if c == 0 else 0.3 * math.sin(2 * math.pi * 1000 * i / rate)
            if int16:
                out += struct.pack('<h', int(s * 32767))
            else:
                out += struct.pack('<B', int(128 + s * 127))
    return bytes(out)

widths = [1100, 1520, 1900, 1300, 1700, 1520, 1450, 1600]
def decoder_seed(name, flags, channels, rate, frames, int16):
    header = struct.pack('<BBBi', flags, channels - 1, 0, rate)
    open('pulse_decoder_fuzz/' + name, 'wb').write(header + pulse_window(rate, frames, widths, channels, int16))
decoder_seed('mono16_8k', 0, 1, 8000, 640, True)
decoder_seed('stereo16_48k', 0, 2, 48000, 3840, True)
decoder_seed('mono8_11k', 1, 1, 11025, 900, False)

# Gauges: width, height, six surfaces (channel, Cup, Cdown, centre, up_end,
# down_end) in SurfaceId order, the channel count, then values 0..12.
def gauge_seed(name, w, h, surfaces, values):
    data = struct.pack('<II', w, h)
    for s in surfaces:
        data += struct.pack('<6i', *s)
    data += struct.pack('<I', 8 + 2)  # channel_count 8
    data += struct.pack('<13i', *[(v or 0) for v in values])
    open('gauges_fuzz/' + name, 'wb').write(data)
none = (0, 0, 0, 0, 0, 0)
gauge_seed('elevator_rudder', 64, 48,
           [(4, -30, 30, 0, -500, 500), none, none, (3, -20, 30, 0, -400, 400), none, none],
           [0, -380, 0, 250, 120, 0, 0, 0, 0, 0, 0, 0, 0])
gauge_seed('all_six', 96, 72,
           [(1, -30, 30, 0, -500, 500), (2, -25, 25, 10, -450, 450), (3, -40, 20, 0, -400, 400),
            (4, -20, 30, -5, -400, 400), (5, -15, 45, 0, -300, 500), (6, -25, 25, 0, -450, 450)],
           [0, 480, -200, 0, 390, -410, 5, 0, 0, 0, 0, 0, 0])
gauge_seed('tiny_frame', 3, 2,
           [none, none, none, (3, -20, 30, 0, -400, 400), none, none],
           [0, 0, 0, 399, 0, 0, 0, 0, 0, 0, 0, 0, 0])

# Text: width, height, font height, line count, then x, y, alignment per
# line (three), the colours, the text.
def text_seed(name, w, h, font, lines, words):
    data = struct.pack('<IIiI', w, h, font + 400, len(lines) - 1)
    for (x, y, a) in lines + [(0, 0, 0)] * (3 - len(lines)):
        data += struct.pack('<iiB', x, y, a)
    data += struct.pack('<II', 0xFFFF00, 0x000000)
    open('text_overlay_fuzz/' + name, 'wb').write(data + words.encode())
text_seed('calibration', 64, 48, 128, [(32, 140, 0), (32, 280, 0)], '1   -20   -400   380 2   0')
text_seed('centred', 40, 30, 96, [(160, 120, 1)], '-30')
text_seed('negative_height', 24, 16, -60, [(-20, 40, 0), (100, 300, 1), (0, 0, 2)], 'Doppler 85 12.3 m/s')
PY

# The frame-by-frame decode: flags (1: lossy), the rate, the frame rate's
# index, where the run is cut, then 16-bit samples: eight channels of a 20 ms
# train with 400 us pulses, and some noise.
mkdir -p frame_decode_fuzz gauge_file_fuzz
python3 - <<'PY'
import struct, random
def train(rate, seconds, swing, noise, seed):
    random.seed(seed)
    widths = [1100, 1520, 1900, 1300, 1700, 1520, 1450, 1600]
    edges = [0.0]
    for w in widths: edges.append(edges[-1] + w * 1e-6)
    out = bytearray()
    for i in range(int(rate * seconds)):
        t = (i / rate) % 0.02
        high = any(e <= t < e + 0.0004 for e in edges)
        v = (swing if high else -swing) + int(random.gauss(0, noise))
        out += struct.pack('<h', max(-32768, min(32767, v)))
    return out
def frame_seed(name, flags, rate, fps_index, cut, samples):
    open('frame_decode_fuzz/' + name, 'wb').write(struct.pack('<BIBB', flags, rate - 4000, fps_index, cut) + samples)
frame_seed('clean_48k_25', 0, 48000, 0, 3, train(48000, 0.3, 9000, 0, 1))
frame_seed('noisy_lossy_44k_ntsc', 1, 44100, 1, 5, train(44100, 0.3, 6000, 900, 2))
frame_seed('quiet_16k_60', 0, 16000, 5, 2, train(16000, 0.25, 300, 20, 3))
# The gauge file: flags 0 and a file, or 1, stream, channel, servos (count,
# then low and high offsets) and an input name.
good = ('text_size = 96\naudio_stream = 0\naudio_channel = 1\n\n[[surface]]\nname = "elevator"\nchannel = 2\n'
        'centre = -20\ncup = -20\ncdown = 20\nup_end = -520\ndown_end = 480\n')
open('gauge_file_fuzz/good', 'wb').write(b'\0' + good.encode())
open('gauge_file_fuzz/dotted', 'wb').write(b'\0' + b'a.b.c = 1\n[x.y]\nz = [1, [2, {q = 3}]]\n')
servos = struct.pack('<B', 3) + struct.pack('<hhhhhh', -480, 470, -310, 305, -500, 500)
open('gauge_file_fuzz/start_latin1', 'wb').write(struct.pack('<BBB', 1, 1, 1) + servos + b'caf\xe9\nflight.mp4')
open('gauge_file_fuzz/start_quotes', 'wb').write(struct.pack('<BBB', 1, 0, 0) + servos + b"it's \"here\"\r\x01.mkv")
PY

# Small media files: the containers and codecs cameras and editors write.
ff() { ffmpeg -nostdin -v error -y "$@"; }
src=(-f lavfi -i testsrc=size=16x16:rate=10 -f lavfi -i sine=r=8000)
ff "${src[@]}" -frames:v 3 -t 0.3 -c:v ffv1 -c:a pcm_s16le media_source_fuzz/ffv1_pcm.mkv
ff "${src[@]}" -frames:v 3 -t 0.3 -c:v libx264 -preset ultrafast -c:a aac -b:a 16k media_source_fuzz/h264_aac.mp4
ff "${src[@]}" -frames:v 3 -t 0.3 -c:v mjpeg -c:a pcm_u8 media_source_fuzz/mjpeg_u8.avi
ff "${src[@]}" -frames:v 3 -t 0.3 -c:v mpeg4 -c:a pcm_f32le media_source_fuzz/mpeg4_float.nut
ff -f lavfi -i testsrc=size=16x16:rate=10 -frames:v 3 -t 0.3 -c:v ffv1 media_source_fuzz/no_audio.mkv
# Audio that stops long before the video.
ff -f lavfi -i testsrc=size=16x16:rate=10 -f lavfi -i sine=r=8000:d=0.1 -frames:v 8 -c:v ffv1 -c:a pcm_s16le \
  media_source_fuzz/short_audio.mkv
ls -l "$here"/*_fuzz | head -40
