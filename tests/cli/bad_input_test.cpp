// Every bad input gets one line on stderr, its exit code and no output file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "tests/cli/command_runner.h"

namespace {

using fixture::quote;
using fixture::TempDir;

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// One command line and what it must produce. The table below is a list of these, and one loop runs
// them all against the same folder, so a case may neither change an input nor leave a file behind.
struct BadCase {
  // Pasted into a command line that a shell reads, so quoted calls such as 'Doppler(96)' and
  // redirections such as >/dev/null work inside it.
  std::string args;  // {in}, {noaudio}, {wav}, {text}, {slow}, {cut}, {out}, {dir} are replaced
  int exit_code;
  // Only {dir} is replaced here. The partial form suits messages that carry text from elsewhere,
  // such as a parser's own words, or that repeat a line another case already checks in full.
  std::string message;  // the whole line, or a part of it when it starts with "..."
};

// Replaces every occurrence of each key, key by key in the map's sorted order. `text` is a copy,
// so the case in the table keeps its placeholders. With {dir} mapped to /tmp/x, "{dir}/p.png"
// becomes "/tmp/x/p.png". A placeholder without an entry in the map stays as it is written.
std::string fill(std::string text, const std::map<std::string, std::string>& values) {
  // Each search starts again from the beginning of the text, so a value must not contain its own
  // key, and a key must not be empty: either way the inner loop would not end. A value that
  // contains a key sorted later gets that one replaced too.
  for (const auto& [key, value] : values)
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  return text;
}

// Writes all inputs once, records the folder's listing, then runs each case and checks its exit
// code, its one line on stderr and that the listing is unchanged. To add a case, put any new input
// before the listing is taken and add a row to the table.
TEST(BadInput, OneClearLineAndNoOutput) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  // Many expected messages rest on this clip. Its 4 frames make 3 the last frame and 0:3 the valid
  // range. Its 64x48 picture gives a panel 65 wide a height of 65 * 48 / 64 = 48.75, rounded to
  // 49. Its 48000 Hz audio puts the upper limit for a tone at 24000 Hz and bin 1 of a 4096-point
  // transform at 48000 / 4096 = 11.72 Hz. A change to the clip's length, size or rate changes
  // those lines.
  clitest::make_pulse_clip(in, 4);
  // Video alone, for the commands that need sound. The subcommands refuse it in their own words,
  // while `run` passes on the module's message, so the same file appears with two different texts
  // and exit codes.
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v ffv1 " + quote(dir.file("noaudio.mkv")));
  // Audio alone: a file that opens and decodes, so the refusal has to come from the missing video
  // stream and not from a failed open.
  fixture::ffmpeg("-f lavfi -i sine=sample_rate=8000 -t 0.2 " + quote(dir.file("tone.wav")));
  fixture::run("echo 'no video here' > " + quote(dir.file("notes.txt")));
  // A rate of 1/1000 gives one frame every 1000 s. With a window of the frame and the one before
  // it, 2000 s at 8000 Hz would be 16,000,000 samples. The file itself stays small, since -t 2
  // ends it after two seconds.
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=1/1000 -f lavfi -i sine=sample_rate=8000 -frames:v 2 -t 2 "
                  "-c:v ffv1 " + quote(dir.file("slow.mkv")));
  fixture::run("head -c 1500 " + quote(in) + " > " + quote(dir.file("cut.mkv")));
  // A name that is already taken, for the cases that write without -y. It has to exist before the
  // listing is recorded, like the other inputs.
  fixture::run("echo existing > " + quote(dir.file("exists.mkv")));
  // Gauge files, each wrong in one way; the good surface block they share:
  const std::string block = "[[surface]]\nname = \"elevator\"\nchannel = 2\ncentre = 0\ncup = -20\ncdown = 20\n"
                            "up_end = -520\ndown_end = 480\n";
  const std::map<std::string, std::string> gauge_files = {
      {"good.toml", block},
      {"empty.toml", "text_size = 96\n"},
      {"syntax.toml", "text_size = 96\n[[surface]]\nname = \"elevator\n"},
      {"unknown_top.toml", "text_size = 96\ntextsize = 96\n"},
      {"unknown_key.toml", "text_size = 96\n\n[[surface]]\nname = \"elevator\"\nchanel = 2\n"},
      {"type_top.toml", "text_size = \"big\"\n"},
      {"type_surface.toml", "[[surface]]\nname = \"elevator\"\nchannel = 2.5\n"},
      {"type_name.toml", "[[surface]]\nname = 3\n"},
      {"not_array.toml", "[surface]\nname = \"elevator\"\n"},
      {"missing.toml", "text_size = 96\n\n[[surface]]\nname = \"elevator\"\nchannel = 2\ncentre = 0\n"},
      {"twice.toml", block + "\n" + block},
      {"bad_name.toml", "[[surface]]\nname = \"Elevator\"\n"},
      {"cup.toml", "[[surface]]\nname = \"elevator\"\nchannel = 2\ncentre = 0\ncup = 0\n"},
      {"cdown.toml", "[[surface]]\nname = \"rudder\"\ncdown = -3\n"},
      {"channel.toml", "[[surface]]\nname = \"rudder\"\nchannel = 11\n"},
      {"wide.toml", "text_size = 5000000000\n"},
      {"stream.toml", "audio_stream = -1\n"},
      {"audio_channel.toml", "audio_channel = 0\n"},
      {"repeat_key.toml", "text_size = 96\ntext_size = 64\n"},
      {"negative_size.toml", "text_size = -1\n"},
      {"no_travel.toml", "[[surface]]\nname = \"elevator\"\nchannel = 2\ncentre = 0\ncup = -20\ncdown = 20\n"
                         "up_end = 480\ndown_end = 480\n"},
      {"panel_key.toml", block + "\n[panel]\nx = 0\ny = 0\nwidth = 10\nsize = 3\n"},
      {"panel_width.toml", block + "\n[panel]\nx = 0\ny = 0\n"},
      {"panel_type.toml", block + "\n[panel]\nx = 1.5\n"},
      {"panel_text.toml", block + "\n[panel]\nx = \"2 %\"\n"},
      {"panel_negative.toml", block + "\n[panel]\nx = 0\ny = 0\nwidth = -10\n"},
      {"panel_opacity.toml", block + "\n[panel]\nx = 0\ny = 0\nwidth = 10\nopacity = 2\n"},
      {"panel_outside.toml", block + "\n[panel]\nx = \"100%\"\ny = 0\nwidth = 10\n"},
      // 40,000 levels in 80 KB: past what the parser's recursion survives.
      {"deep_header.toml", "text_size = 96\n[" + repeat("a.", 40000) + "a]\n"},
      {"deep_key.toml", "text_size = 96\n\n" + repeat("a.", 40000) + "a = 1\n"},
      {"deep_array.toml", "x = " + repeat("[", 40000) + repeat("]", 40000) + "\n"},
      {"deep_inline.toml", "x = " + repeat("{a=", 40000) + "1" + repeat("}", 40000) + "\n"},
      {"long.toml", repeat("# a comment of some length, over and over\n", 30000)},
  };
  // The stream is a temporary, closed at the end of each statement, so every file is complete on
  // disk before the first command reads it.
  for (const auto& [name, text] : gauge_files) std::ofstream(dir.file(name)) << text;
  // Taken after the last input is written and before the first command runs. Each case is compared
  // with this list, so a file created between here and the loop would make all of them fail.
  const std::vector<std::string> inputs = dir.entries();
  // Full paths are quoted for the shell. {dir} is left bare because it is only the beginning of
  // longer paths such as {dir}/p.png and because the messages use it as well.
  const std::map<std::string, std::string> values = {{"{in}", quote(in)},
                                                     {"{noaudio}", quote(dir.file("noaudio.mkv"))},
                                                     {"{wav}", quote(dir.file("tone.wav"))},
                                                     {"{text}", quote(dir.file("notes.txt"))},
                                                     {"{slow}", quote(dir.file("slow.mkv"))},
                                                     {"{out}", quote(dir.file("out.mkv"))},
                                                     {"{dir}", dir.path()}};
  // A valid surface, so that a case using it fails for the reason it is there to show and not for
  // want of a gauge. The leading space lets it be appended directly. Appended seven times it also
  // repeats the name elevator, and the expected message is the one about the count, so the limit
  // of six has to be checked before duplicates are.
  const std::string ok_surface = " --surface elevator=3,0,-30,30,-400,400";
  // Exit code 2 goes with a request refused for what it says: options, a gauge file, the text of a
  // call, or an input without the sound the subcommand needs. Exit code 1 goes with files that
  // cannot be read or written, and with refusals by the encoder, the plugin loader or the module.
  // A negative panel X counts from the right edge to the panel's own right side: -64 with a width
  // of 10 on a 64-pixel picture gives 64 - 10 - 64 = -10, so the panel ends where the picture
  // begins.
  const std::vector<BadCase> cases = {
      {"calibrate {dir}/missing.mkv -o {out}", 1,
       "quorvane: cannot open '{dir}/missing.mkv': No such file or directory; check the path"},
      {"calibrate {text} -o {out}", 1, "...it is not a media file FFmpeg can read"},
      // A frame every 1000 s: refused before a window of 16 million samples is read for each frame.
      {"calibrate {slow} -o {out}", 1,
       "quorvane: '{dir}/slow.mkv' has one frame every 1000 s (1/1000 fps): a frame's audio window would span more "
       "than 2.1 s, longer than the pulse decoder times; frame rates under about 1 fps are not analysed"},
      {"telemetry {slow}", 1, "...'{dir}/slow.mkv' has one frame every 1000 s"},
      {"inspect {slow}", 1, "...'{dir}/slow.mkv' has one frame every 1000 s"},
      {"doppler {slow} -o {out} --ref-bin 85 --fft-exp 12", 1, "...'{dir}/slow.mkv' has one frame every 1000 s"},
      {"calibrate {wav} -o {out}", 1,
       "quorvane: '{dir}/tone.wav' has no video stream; give a file with video (and audio)"},
      // What the module would refuse, or take and draw nothing for, is refused
      // in the command's words before it; `run` keeps the module's own.
      {"gauges {noaudio} -o {out}" + ok_surface, 2,
       "quorvane: '{dir}/noaudio.mkv' has no audio stream; the telemetry is read from the recording's sound"},
      {"doppler {noaudio} -o {out} --ref-bin 85 --fft-exp 12", 2,
       "quorvane: '{dir}/noaudio.mkv' has no audio stream; the telemetry is read from the recording's sound"},
      {"telemetry {noaudio}", 2,
       "quorvane: '{dir}/noaudio.mkv' has no audio stream; the telemetry is read from the recording's sound"},
      {"run {noaudio} -o {out} 'QuorvaneCalibrate()'", 1, "Quorvane: clip has no audio"},
      {"run {in} -o {out} 'Quorvane(96, \"elevator\", 11, 0, -5, 30, -400, 400, \"\", 0, 0, 0, 0, 0, 0, \"\", 0, 0, 0, "
       "0, 0, 0, \"\", 0, 0, 0, 0, 0, 0, \"\", 0, 0, 0, 0, 0, 0, \"\", 0, 0, 0, 0, 0, 0)'",
       1, "Quorvane: Invalid channel number"},
      {"gauges {in} -o {out} --surface elevator=3,0,5,30,-400,400", 2,
       "quorvane: --surface 'elevator=3,0,5,30,-400,400': CUP 5 must be negative: the deflection shown at UP_END"},
      {"gauges {in} -o {out} --config {dir}/good.toml --surface elevator=3,0,5,30,-400,400", 2,
       "quorvane: --surface 'elevator=3,0,5,30,-400,400': CUP 5 must be negative: the deflection shown at UP_END"},
      {"gauges {in} -o {out} --surface elevator=3,0,-5,0,-400,400", 2,
       "quorvane: --surface 'elevator=3,0,-5,0,-400,400': CDOWN 0 must be positive: the deflection shown at "
       "DOWN_END"},
      {"gauges {in} -o {out} --surface elevator=11,0,-5,30,-400,400", 2,
       "quorvane: --surface 'elevator=11,0,-5,30,-400,400': channel 11 is not a servo channel; give 1 to 10"},
      {"gauges {in} -o {out} --surface elevator=0,0,-5,30,-400,400", 2,
       "quorvane: --surface 'elevator=0,0,-5,30,-400,400': channel 0 is not a servo channel; give 1 to 10"},
      {"gauges {in} -o {out} --surface elevator=3,0,-5,30,400,400", 2,
       "quorvane: --surface 'elevator=3,0,-5,30,400,400': UP_END and DOWN_END are both 400; they are the offsets at "
       "the two ends of the travel"},
      {"gauges {in} -o {out} --surface elevator=3,0,-30,30,-400,400 --surface elevator=2,0,-30,30,-400,400", 2,
       "quorvane: --surface elevator is given twice ('elevator=3,0,-30,30,-400,400' and "
       "'elevator=2,0,-30,30,-400,400'); give each surface once"},
      {"gauges {in} -o {out} --text-size -5" + ok_surface, 2,
       "quorvane: --text-size -5: give the text height in 1/8 pixel, 0 (no labels) or more (128 is 16-pixel text)"},
      {"doppler {in} -o {out} --ref-bin 85 --fft-exp 12 --text-size 0", 2,
       "quorvane: --text-size 0: give the text height in 1/8 pixel, 1 or more (128 is 16-pixel text)"},
      {"calibrate {in} -o {out} --text-size -1", 2,
       "quorvane: --text-size -1: give the text height in 1/8 pixel, 1 or more (128 is 16-pixel text)"},
      {"doppler {in} -o {out} --ref-bin 85 --fft-exp 30", 2,
       "quorvane: --fft-exp 30: give 1 to 20, the transform's size as a power of two (12 for 4096)"},
      {"telemetry {in} --ref-bin 85 --fft-exp 0", 2,
       "quorvane: --fft-exp 0: give 1 to 20, the transform's size as a power of two (12 for 4096)"},
      // The call is read before the input is even opened.
      {"run {dir}/missing.mkv -o {out} 'Doppler(96, 85'", 2, "...expected ',' or ')'"},
      {"gauges {in} -o {out} --config {dir}/negative_size.toml", 2,
       "quorvane: {dir}/negative_size.toml:1: text_size = -1: give the text height in 1/8 pixel, 0 (no labels) or "
       "more"},
      {"gauges {in} -o {out} --config {dir}/no_travel.toml", 2,
       "quorvane: {dir}/no_travel.toml:1: [[surface]] 'elevator' has up_end and down_end both 480; they are the "
       "offsets at the two ends of the travel"},
      {"frobnicate {in} -o {out}", 2,
       "...quorvane: unknown subcommand 'frobnicate'; use one of calibrate, gauges, doppler, run"},
      {"calibrate {in} -o {out} --colour red", 2, "...--colour"},
      {"calibrate {in} -o {out} --pix-fmt yuv42p", 2, "...there is no pixel format named 'yuv42p'; ffmpeg -pix_fmts lists them"},
      {"calibrate {in}", 2, "...--output is required"},
      {"doppler {in} -o {out} --ref-bin 85", 2, "...--fft-exp is required"},
      {"doppler {in} -o {out} --ref-bin x --fft-exp 12", 2, "...--ref-bin"},
      {"gauges {in} -o {out} --surface elevator=3,0,-30,30", 2,
       "quorvane: --surface 'elevator=3,0,-30,30' does not hold six numbers; write "
       "NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END with six integers, e.g. --surface elevator=2,0,-30,30,-400,400"},
      {"gauges {in} -o {out} --surface elevator", 2, "...has no NAME="},
      {"gauges {in} -o {out} --surface elevator=3,0,-3x,30,-400,400", 2, "...'-3x' is not an integer"},
      {"gauges {in} -o {out}" + ok_surface + ok_surface + ok_surface + ok_surface + ok_surface + ok_surface +
           ok_surface,
       2, "quorvane: gauges takes at most six --surface options, got 7"},
      {"gauges {in} -o {out}", 2,
       "quorvane: gauges needs at least one --surface NAME=CH,CENTRE,CUP,CDOWN,UP_END,DOWN_END, or a --config file "
       "with [[surface]] blocks; 'quorvane inspect INPUT --write-config FILE' writes one to start from"},
      {"gauges {in} -o {out} --config {dir}/empty.toml", 2,
       "quorvane: '{dir}/empty.toml' has no [[surface]] block and no --surface was given; fill in at least one "
       "surface"},
      {"gauges {in} -o {out} --surface aileron=3,0,-30,30,-400,400", 2,
       "quorvane: --surface 'aileron=3,0,-30,30,-400,400': 'aileron' is not a surface; use one of rudder, "
       "left_aileron, left_flap, elevator, right_flap, right_aileron"},
      {"gauges {in} -o {out} --config {dir}/none.toml", 2,
       "quorvane: cannot read gauge file '{dir}/none.toml': No such file or directory; check the path"},
      {"gauges {in} -o {out} --config {dir}", 2, "quorvane: gauge file '{dir}' is a folder; give a .toml file"},
      {"gauges {in} -o {out} --config {dir}/syntax.toml", 2, "...quorvane: {dir}/syntax.toml:3: not valid TOML: "},
      {"gauges {in} -o {out} --config {dir}/unknown_top.toml", 2,
       "quorvane: {dir}/unknown_top.toml:2: unknown key 'textsize'; the file holds text_size, audio_stream, "
       "audio_channel, a [panel] table and [[surface]] blocks"},
      {"gauges {in} -o {out} --config {dir}/unknown_key.toml", 2,
       "quorvane: {dir}/unknown_key.toml:5: unknown key 'chanel' in [[surface]]; its keys are name, channel, centre, "
       "cup, cdown, up_end, down_end"},
      {"gauges {in} -o {out} --config {dir}/type_top.toml", 2,
       "quorvane: {dir}/type_top.toml:1: text_size must be an integer, got a string"},
      {"gauges {in} -o {out} --config {dir}/type_surface.toml", 2,
       "quorvane: {dir}/type_surface.toml:3: channel in [[surface]] must be an integer, got a number with a "
       "fraction"},
      {"gauges {in} -o {out} --config {dir}/type_name.toml", 2,
       "quorvane: {dir}/type_name.toml:2: name in [[surface]] must be a string, got an integer"},
      {"gauges {in} -o {out} --config {dir}/not_array.toml", 2,
       "quorvane: {dir}/not_array.toml:1: surface must be a list of tables, written as [[surface]] blocks"},
      {"gauges {in} -o {out} --config {dir}/missing.toml", 2,
       "quorvane: {dir}/missing.toml:3: [[surface]] 'elevator' has no cup; a surface needs name, channel, centre, "
       "cup, cdown, up_end, down_end"},
      {"gauges {in} -o {out} --config {dir}/twice.toml", 2,
       "quorvane: {dir}/twice.toml:10: surface 'elevator' is given twice; the first is at line 1"},
      {"gauges {in} -o {out} --config {dir}/bad_name.toml", 2,
       "quorvane: {dir}/bad_name.toml:2: surface name 'Elevator' is not one of rudder, left_aileron, left_flap, "
       "elevator, right_flap, right_aileron"},
      {"gauges {in} -o {out} --config {dir}/cup.toml", 2,
       "quorvane: {dir}/cup.toml:5: cup = 0 must be negative: the deflection shown at up_end"},
      {"gauges {in} -o {out} --config {dir}/cdown.toml", 2,
       "quorvane: {dir}/cdown.toml:3: cdown = -3 must be positive: the deflection shown at down_end"},
      {"gauges {in} -o {out} --config {dir}/channel.toml", 2,
       "quorvane: {dir}/channel.toml:3: channel = 11 is not a servo channel; use 1 to 10"},
      {"gauges {in} -o {out} --config {dir}/wide.toml", 2,
       "quorvane: {dir}/wide.toml:1: text_size = 5000000000 does not fit a 32-bit integer"},
      {"gauges {in} -o {out} --config {dir}/stream.toml", 2,
       "quorvane: {dir}/stream.toml:1: audio_stream = -1: streams count from 0"},
      {"gauges {in} -o {out} --config {dir}/audio_channel.toml", 2,
       "quorvane: {dir}/audio_channel.toml:1: audio_channel = 0: channels count from 1"},
      {"gauges {in} -o {out} --config {dir}/repeat_key.toml", 2,
       "quorvane: {dir}/repeat_key.toml:2: not valid TOML: cannot redefine existing integer 'text_size'"},
      {"gauges {in} -o {out} --config {dir}/panel_key.toml", 2,
       "quorvane: {dir}/panel_key.toml:14: unknown key 'size' in [panel]; its keys are x, y, width, height, opacity"},
      {"gauges {in} -o {out} --config {dir}/panel_width.toml", 2,
       "quorvane: {dir}/panel_width.toml:10: [panel] has no width; a panel needs x, y and width"},
      {"gauges {in} -o {out} --config {dir}/panel_type.toml", 2,
       "quorvane: {dir}/panel_type.toml:11: x in [panel] must be pixels (an integer) or a string such as \"35%\", "
       "got a number with a fraction"},
      {"gauges {in} -o {out} --config {dir}/panel_text.toml", 2,
       "quorvane: {dir}/panel_text.toml:11: x = \"2 %\" in [panel] is not a number of pixels or a percentage (a "
       "leading '-' counts from the far edge)"},
      {"gauges {in} -o {out} --config {dir}/panel_negative.toml", 2,
       "quorvane: {dir}/panel_negative.toml:13: width = -10 in [panel] must not be negative"},
      {"gauges {in} -o {out} --config {dir}/panel_opacity.toml", 2,
       "quorvane: {dir}/panel_opacity.toml:14: opacity = 2 is not from 0 to 1; 0 draws nothing, 1 (the default) "
       "draws it opaque"},
      {"gauges {in} -o {out} --config {dir}/panel_outside.toml", 2,
       "quorvane: {dir}/panel_outside.toml:10: [panel]: the panel (10x8 at 64,0) lies wholly outside the 64x48 "
       "picture; give X and Y inside it (a leading '-' counts from the right or bottom edge)"},
      {"calibrate {in} -o {out} --panel 1,2", 2,
       "quorvane: --panel 1,2: it has 2 parts; write X,Y,W or X,Y,WxH, each in pixels or with % of the picture (a "
       "leading '-' on X or Y counts from the right or bottom edge), e.g. --panel 2%,-2%,35%"},
      {"calibrate {in} -o {out} --panel 0,0,10%x", 2, "...quorvane: --panel 0,0,10%x: H '' is not a number of pixels"},
      {"calibrate {in} -o {out} --panel 0,-x,10", 2, "...quorvane: --panel 0,-x,10: Y '-x' is not a number of pixels"},
      {"calibrate {in} -o {out} --panel 0,0,-10", 2, "...quorvane: --panel 0,0,-10: W '-10' is not a number of pixels"},
      {"calibrate {in} -o {out} --panel 0,0,0", 2,
       "quorvane: --panel 0,0,0: the panel would be 0x0 pixels; give it a width and a height of at least one pixel"},
      {"calibrate {in} -o {out} --panel 0,0,65", 2,
       "quorvane: --panel 0,0,65: the panel (65x49) is larger than the picture (64x48); give at most its width and "
       "height"},
      {"calibrate {in} -o {out} --panel -64,0,10x10", 2,
       "quorvane: --panel -64,0,10x10: the panel (10x10 at -10,0) lies wholly outside the 64x48 picture; give X and "
       "Y inside it (a leading '-' counts from the right or bottom edge)"},
      {"calibrate {in} -o {out} --panel 0,0,10 --panel-opacity 1.5", 2,
       "quorvane: --panel-opacity 1.5 is not from 0 to 1; 0 draws nothing, 1 (the default) draws it opaque"},
      {"calibrate {in} -o {out} --panel-opacity 0.5", 2,
       "quorvane: --panel-opacity needs a panel: give --panel X,Y,W[xH] too"},
      {"calibrate {in} -o {dir}/p.png --frames 1 --panel-only", 2,
       "quorvane: --panel-only needs a panel: give --panel X,Y,W[xH] too"},
      {"calibrate {in} -o {out} --panel 0,0,10 --panel-only", 2,
       "quorvane: --panel-only writes the panel alone as PNG, for a quick look; give -o NAME.png (or a pattern such "
       "as panel_%05d.png), or leave out --panel-only"},
      {"gauges {in} -o {out} --config {dir}/deep_header.toml", 2,
       "quorvane: {dir}/deep_header.toml:2: nested more than 32 levels deep; a gauge file holds plain keys and "
       "[[surface]] blocks of them"},
      {"gauges {in} -o {out} --config {dir}/deep_key.toml", 2, "...{dir}/deep_key.toml:3: nested more than 32 levels deep"},
      {"gauges {in} -o {out} --config {dir}/deep_array.toml", 2, "...{dir}/deep_array.toml:1: nested more than 32 levels deep"},
      {"gauges {in} -o {out} --config {dir}/deep_inline.toml", 2, "...{dir}/deep_inline.toml:1: nested more than 32 levels deep"},
      {"gauges {in} -o {out} --config {dir}/long.toml", 2,
       "quorvane: {dir}/long.toml:24967: the file goes on past 1 MiB; a gauge file is a few lines"},
      {"doppler {in} -o {out} --ref-bin -1 --fft-exp 12", 2,
       "quorvane: --ref-bin -1 would draw the calibration readout, not the Doppler one; give the tone's bin at rest, "
       "or --ref-hz F, or use quorvane calibrate"},
      {"doppler {in} -o {out} --fft-exp 12", 2,
       "quorvane: doppler needs the tone's frequency at rest: --ref-hz F (in Hz) or --ref-bin B"},
      {"doppler {in} -o {out} --ref-bin 85 --ref-hz 1000 --fft-exp 12", 2, "...--ref-bin excludes --ref-hz"},
      {"doppler {in} -o {out} --ref-hz 24000 --fft-exp 12", 2,
       "quorvane: --ref-hz 24000 is not below 24000 Hz, half the audio rate of 48000 Hz; no such tone is in the "
       "audio"},
      {"doppler {in} -o {out} --ref-hz 5 --fft-exp 12", 2,
       "quorvane: --ref-hz 5 lies below bin 1 (11.72 Hz at 48000 Hz with a 4096-point transform); use a larger "
       "--fft-exp"},
      {"doppler {in} -o {out} --ref-hz 0 --fft-exp 12", 2, "quorvane: --ref-hz 0 is not a frequency; give Hz above 0"},
      {"doppler {in} -o {out} --ref-bin 0 --fft-exp 12", 2,
       "quorvane: --ref-bin 0 leaves no bins to search; give the tone's bin at rest, 1 or more, or --ref-hz F"},
      {"doppler {in} -o {out} --ref-bin -2 --fft-exp 12", 2,
       "quorvane: --ref-bin -2 leaves no bins to search; give the tone's bin at rest, 1 or more, or --ref-hz F"},
      {"telemetry {in} --ref-bin -1 --fft-exp 12", 2,
       "quorvane: --ref-bin -1 would write the pulse CSV, not the Doppler one; give the tone's bin at rest, or "
       "--ref-hz F, or leave out --ref-bin and --fft-exp for the pulse CSV"},
      {"telemetry {in} --ref-bin -7 --fft-exp 12", 2,
       "quorvane: --ref-bin -7 leaves no bins to search; give the tone's bin at rest, 1 or more, or --ref-hz F"},
      {"telemetry {in} --ref-hz 1000", 2,
       "quorvane: --ref-bin (or --ref-hz) and --fft-exp go together; give both for the Doppler mode, or neither for "
       "the pulse CSV"},
      {"telemetry {in} --fft-exp 12", 2,
       "quorvane: --ref-bin (or --ref-hz) and --fft-exp go together; give both for the Doppler mode, or neither for "
       "the pulse CSV"},
      {"telemetry {in} --ref-bin 85 --ref-hz 1000 --fft-exp 12", 2, "...--ref-bin excludes --ref-hz"},
      {"telemetry {in} --ref-hz 24000 --fft-exp 12", 2,
       "quorvane: --ref-hz 24000 is not below 24000 Hz, half the audio rate of 48000 Hz; no such tone is in the "
       "audio"},
      {"run {in} -o {out} 'Doppler(96, 85'", 2, "...expected ',' or ')'"},
      {"run {in} -o {out} 'Doppler(96, \"85\", 12)'", 2,
       "quorvane: Doppler: argument 2 must be an integer, got a string; it takes Doppler(clip, int, int, int)"},
      {"run {in} -o {out} 'Doppler(96)'", 2,
       "quorvane: Doppler takes 4 arguments, Doppler(clip, int, int, int), or 3 leaving out the clip; the call gives "
       "1"},
      {"run {in} -o {out} 'Speed(1)'", 2,
       "quorvane: the plugin has no function named 'Speed'; it has QuorvaneCalibrate, Quorvane, Doppler"},
      {"calibrate {in} -o {dir}/exists.mkv", 1, "quorvane: '{dir}/exists.mkv' exists; use -y to overwrite it"},
      {"inspect {dir}/missing.mkv", 1,
       "quorvane: cannot open '{dir}/missing.mkv': No such file or directory; check the path"},
      {"inspect {in} --write-config {dir}/exists.mkv >/dev/null", 1,
       "quorvane: '{dir}/exists.mkv' exists; use -y to overwrite it"},
      {"inspect {in} --write-config {in} -y >/dev/null", 1,
       "quorvane: '{dir}/in.mkv' is the input file; write the output to another name"},
      {"inspect {noaudio} --write-config {dir}/g.toml >/dev/null", 1,
       "quorvane: no pulse train decoded in '{dir}/noaudio.mkv'; '{dir}/g.toml' was not written (check the audio, or "
       "give the surfaces with --surface)"},
      {"inspect {wav} --write-config {dir}/g.toml >/dev/null", 1, "...has no video stream"},
      {"calibrate {in} -o {in} -y", 1, "quorvane: '{dir}/in.mkv' is the input file; write the output to another name"},
      {"calibrate {in} -o {dir}/./in.mkv -y", 1, "...is the input file"},
      {"calibrate {in} -o {dir}/no/such/out.mkv", 1,
       "quorvane: cannot write '{dir}/no/such/out.mkv': No such file or directory; check that its folder exists and "
       "can be written"},
      {"calibrate {in} -o {dir}/in.mkv/out.mkv", 1,
       "quorvane: cannot write '{dir}/in.mkv/out.mkv': Not a directory; check that its folder exists and can be "
       "written"},
      {"calibrate {in} -o {dir}/out.flv", 1,
       "quorvane: cannot tell the kind of file from the name '{dir}/out.flv'; end it in .mp4, .mov, .mkv, .webm, "
       ".ts, .mts, .m2ts, .nut, .avi or .png"},
      {"calibrate {in} -o {dir}/one.png", 2, "...holds one picture but the clip has 4 frames"},
      {"calibrate {in} -o {out} --frames 2:9", 2,
       "quorvane: --frames 2:9 reaches past the input's last frame 3; use a range within 0:3"},
      {"calibrate {in} -o {out} --frames 3:1", 2, "...is not a range"},
      {"calibrate {in} -o {out} --crf 99", 2, "...--crf"},
      {"calibrate {in} -o {out} --video-codec ffv1 --preset slow", 1,
       "quorvane: the ffv1 encoder has no preset setting; leave it out or pick libx264"},
      {"calibrate {in} -o {out} --plugin {dir}/nothing.so", 1, "...quorvane: cannot load the plugin: "},
  };
  // The checks are mostly EXPECT, so one failing case does not hide the results of the rest; each
  // prints the filled arguments to tell which row it was.
  for (const BadCase& c : cases) {
    const std::string args = fill(c.args, values);
    clitest::Outcome r = clitest::quorvane(args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code) << args << "\n" << r.err;
    // Filled with {dir} alone, not with the whole table: the other values carry quotes meant for
    // the shell, which the messages do not print that way.
    const std::string want = fill(c.message, {{"{dir}", dir.path()}});
    // Must come before the one-line check. For an empty string, size() - 1 wraps round to npos,
    // which is also what find returns when there is no newline, so silence would pass as one line.
    ASSERT_FALSE(r.err.empty()) << args;
    // The first newline has to be the last character. This rejects a second line as well as a
    // message that does not end its line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
    if (want.rfind("...", 0) == 0) {
      // Searches for the text after the leading dots, up to a second "..." if the message has one.
      // Without a second one, find gives npos, and npos - 3 is still far larger than any message,
      // so substr takes everything to the end: "...--crf" looks for "--crf".
      EXPECT_NE(r.err.find(want.substr(3, want.find("...", 3) - 3)), std::string::npos) << args << "\n" << r.err;
    } else {
      // The whole of stderr, newline included, so extra words before or after the message fail
      // too.
      EXPECT_EQ(r.err, want + "\n") << args;
    }
    // Compares names with the list taken before the loop. It catches a leftover output or
    // temporary file, and also an input that a case removed; a file left by one case would show up
    // in the later ones too.
    EXPECT_EQ(dir.entries(), inputs) << args;
  }
}

// A truncated file is either processed as far as it decodes or refused in
// one line; it never crashes and never leaves a partial output.
TEST(BadInput, TruncatedInput) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 40, "96x64");
  std::string size;
  // The output ends in a newline; stol stops at the first character that is not a digit, so it
  // needs no trimming.
  fixture::run("stat -c %s " + quote(in), &size);
  // The suffix on 600L is needed: both entries of the braced list must have the same type, and
  // stol returns long.
  for (long keep : {std::stol(size) / 2, 600L}) {
    const std::string cut = dir.file("cut.mkv");
    fixture::run("head -c " + std::to_string(keep) + " " + quote(in) + " > " + quote(cut));
    const std::string out = dir.file("out.mkv");
    clitest::Outcome r =
        clitest::quorvane("calibrate --quiet --video-codec ffv1 " + quote(cut) + " -o " + quote(out), dir);
    if (r.exit_code == 0) {
      // Counts the frames by reading the output back. If the probe prints no number, stoi throws
      // and the test fails.
      const int frames = std::stoi(fixture::probe(out, "v:0", "nb_read_frames"));
      // Success has to mean something was written, yet fewer than the 40 frames of the whole clip,
      // since the end of the file is gone.
      EXPECT_GT(frames, 0);
      EXPECT_LT(frames, 40);
    } else {
      // The code and the prefix are checked together, so a process that ended in some other way
      // does not count as a refusal.
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_EQ(r.err.rfind("quorvane: ", 0), 0u) << r.err;
      EXPECT_FALSE(fixture::exists(out));
    }
    // Both passes use the same names. An output left from the first would make the second refuse,
    // since no -y is given, and would also make the check that no output exists fail.
    std::remove(out.c_str());
    std::remove(cut.c_str());
  }
}

// A file whose index promises more frames than its data holds: what decodes
// is written, with a warning that says where the input ended.
TEST(BadInput, InputShorterThanItsIndexIsWrittenAsFarAsItDecodes) {
  TempDir dir;
  const std::string whole = dir.file("whole.mov");
  // +faststart moves the index to the front of the file, so cutting off the end leaves the index
  // whole and still claiming 60 frames. With the index at the end, the cut would remove it and the
  // file could not be opened at all. -g 5 puts a key frame at least every five frames, and 60
  // frames at 25 fps last the 2.4 s given for the audio.
  fixture::ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=r=8000 -frames:v 60 -t 2.4 -c:v libx264 -g 5 "
                  "-c:a pcm_s16le -movflags +faststart " +
                  quote(whole));
  std::string size;
  fixture::run("stat -c %s " + quote(whole), &size);
  const std::string cut = dir.file("cut.mov");
  // Multiplies before dividing, so the integer result is 60 % of the size rounded down: 10,001
  // bytes give 60,006 / 10 = 6,000.
  fixture::run("head -c " + std::to_string(std::stol(size) * 6 / 10) + " " + quote(whole) + " > " + quote(cut));
  const std::string out = dir.file("out.mkv");
  clitest::Outcome r = clitest::quorvane("calibrate --quiet " + quote(cut) + " -o " + quote(out), dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The count is taken from the output because the warning below is built from it. With 35 frames
  // the text must say "ends after frame 34" and "wrote frames 0:34".
  const int frames = std::stoi(fixture::probe(out, "v:0", "nb_read_frames"));
  // Loose bounds, since the number of frames before the cut depends on how the encoder spreads its
  // bytes.
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 60);
  // Its audio is a tone, so the train's absence is said first.
  EXPECT_EQ(r.err, "quorvane: warning: no pulse train in audio stream 0 (channel 1) of '" + cut +
                       "'; the calibration readout will show no data (choose the channel with --audio-stream and "
                       "--audio-channel)\n"
                       "quorvane: warning: '" + cut + "' ends after frame " + std::to_string(frames - 1) +
                       " although it claims 60 frames; wrote frames 0:" + std::to_string(frames - 1) + "\n");
}

// A surface on a channel the train does not carry draws, with a warning:
// the transmitter may send more channels later in the clip.
TEST(BadInput, ChannelBeyondTheTrainIsAWarning) {
  TempDir dir;
  const std::string in = dir.file("in.mkv");
  clitest::make_pulse_clip(in, 4);
  // Once with the train found by the command and once with the stream and channel given as
  // options, because the warning must not depend on how the audio was picked.
  for (const std::string& audio : {std::string(), std::string(" --audio-stream 0 --audio-channel 1")}) {
    const std::string out = dir.file("out.mkv");
    // The first command of each pass runs without -y, so the output of the previous pass has to
    // go. On the first pass there is nothing to remove and the call has no effect.
    std::remove(out.c_str());
    // Channel 9 lies within the 1 to 10 that the option accepts, so it gets past the check that
    // refuses channel 11 and reaches the comparison with the train itself.
    clitest::Outcome r = clitest::quorvane(
        "gauges --quiet " + quote(in) + " -o " + quote(out) + " --surface elevator=9,0,-30,30,-400,400" + audio, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              "quorvane: warning: elevator reads channel 9, but the pulse train carries 8 channels; its gauge will not "
              "move unless the train changes during the clip\n")
        << audio;
    EXPECT_TRUE(fixture::exists(out));
    // Writes over the output just made, hence -y. Channel 8 is the last one the train carries, so
    // an off-by-one in the comparison would show here as an unwanted warning.
    r = clitest::quorvane("gauges --quiet -y " + quote(in) + " -o " + quote(out) +
                              " --surface elevator=8,0,-30,30,-400,400" + audio,
                          dir);
    EXPECT_EQ(r.err, "") << audio;
  }
}

// Interrupted by SIGINT or SIGTERM while it renders: exit 130 or 143, and neither the
// output nor its temporary file is left.
TEST(BadInput, InterruptedRenderLeavesNothing) {
  TempDir dir;
  const std::string in = dir.file("long.mkv");
  // 250 frames of 640x480, with the "slower" preset below, keep the encoder busy long enough for
  // the signal to arrive during the render. A shorter clip or a faster preset could finish first
  // and exit with 0.
  clitest::make_pulse_clip(in, 250, "640x480");
  for (int sig : {SIGINT, SIGTERM}) {
    const std::string out = dir.file("out.mp4");
    pid_t pid = fork();
    // Has to stop the test here: with a pid of -1, the kill below would signal every process the
    // user may signal.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Only in the child: its messages go to /dev/null and stay out of the test's own output.
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // Replaces the child directly, without a shell in between, so the pid from fork is the
      // command's own and the signal reaches it. The argument list is variadic, so the end marker
      // needs the cast to be passed as a char pointer.
      execl(QV_COMMAND_PATH, "quorvane", "gauges", in.c_str(), "-o", out.c_str(), "--preset", "slower", "--surface",
            "elevator=3,0,-30,30,-400,400", static_cast<char*>(nullptr));
      // Reached only if the exec failed. _exit leaves without running the exit handlers or
      // flushing the buffers copied from the test process, and 127 matches neither expected code,
      // so the test fails.
      _exit(127);
    }
    // Wait until the temporary output exists: the render is under way.
    bool started = false;
    for (int i = 0; i < 3000 && !started; ++i) {  // up to 30 s on a loaded machine
      // The temporary file stands in the same folder as the output, under a hidden name that
      // starts with the output's name; what follows "part-" is left open. Once true, `started`
      // stays true for the other names.
      for (const std::string& name : dir.entries()) started = started || name.rfind(".out.mp4.part-", 0) == 0;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An EXPECT and not an ASSERT: even if the file did not appear in time, the child still has to
    // be signalled and waited for below, or it would go on rendering after the test.
    EXPECT_TRUE(started);
    // Gives the command a little time beyond creating the file, so that the signal finds it at
    // work on the frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, sig);
    int status = 0;
    // Blocks until the child has ended, so its clean-up is over before the folder is listed. On
    // any other return value `status` would not describe this child.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The command has to catch the signal and exit by itself. With the default action it would be
    // killed on the spot, WIFEXITED would be false and nothing would have removed the temporary
    // file.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    // There is no shell here to turn a signal into 128 plus its number, so the command must return
    // that value itself: 128 + 2 for SIGINT, 128 + 15 for SIGTERM.
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << "signal " << sig;
    // The listing includes hidden names, as the wait above relies on, so this covers the temporary
    // file as well as out.mp4. The second pass needs it too: a leftover temporary file would end
    // its wait before its own render had begun.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"long.mkv"}) << "signal " << sig;
  }
}

}  // namespace
