// The tool's commands end to end: every output format read back, standard output, refused
// outputs, --send, the inert report and --strict, the silence warning, help, classes, --help
// and plots.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "harness.h"
#include "tool_run.h"

namespace {

using loom::test::Harness;
using loom::test::Outcome;
using loom::test::read_file;
using loom::test::read_sound;
using loom::test::row_patch;
using loom::test::run_loom;
using loom::test::Sound;
using loom::test::write_file;

// Runs the loom tool as a user would, one whole command line at a time, and judges it by its exit
// status, its error text and the files it leaves. Each test takes a folder from its own Harness,
// writes patches or scripts there, passes the command to run_loom and reads the results back.
// Redirections inside the command string send standard output to a file, which the next redirected
// run to the same name replaces, so it has to be read before then. Within a test later runs reuse
// files made by earlier ones, so their order matters. Sound checks rest on tone_patch and
// expected_tone, which must describe the same signal.
bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// A cosine of 100 Hz on channel 1 and -0.5 on channel 2, at 16000 Hz.
std::string tone_patch(const std::string &dir) {
  // Each line of the patch is source box, outlet, destination box, inlet, with boxes counted from
  // 0: {1, 0, 2, 1} joins sig~ to the second inlet of dac~.
  return write_file(dir + "/tone.maxpat",
                    row_patch({"cycle~ 100", "sig~ -0.5", "dac~ 1 2"}, {{0, 0, 2, 0}, {1, 0, 2, 1}}));
}

// Has to match the frequency, rate and starting phase of tone_patch rendered with --sr 16000. One
// period is 160 frames, so frame 0 gives 1, frame 40 about 0 and frame 80 gives -1.
double expected_tone(long frame) { return std::cos(2 * M_PI * 100.0 * frame / 16000); }

// Renders one patch into every listed container and compares both the header and each sample, so a
// wrong default format shows up as well as wrong audio.
TEST(Formats, EachContainerAndSampleFormatReadsBackWithinItsPrecision) {
  Harness h;
  const std::string dir = h.tempDir(), patch = tone_patch(dir);
  struct Case {
    // An empty format leaves --format off the command, so those rows pin down the default for the
    // file's extension.
    std::string file, format;
    int expected;
    // A negative value is a marker, not a bound: it switches the check from the worst single error
    // to the RMS.
    double tolerance;  // largest error of a sample, beyond the 1e-3 of cycle~'s table
  };
  // The PCM tolerances are one step of the sample format: 1/32768 for 16 bits and 1/8388608 for
  // 24. The cosine's peak of 1.0 needs that room, since the highest 16-bit value reads back as
  // 32767/32768.
  const std::vector<Case> cases = {
      {"a.wav", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
      {"b.wav", "pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / 32768},
      {"c.aif", "pcm24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1.0 / 8388608},
      {"d.aiff", "", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0},
      {"e.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0 / 8388608},
      {"f.flac", "pcm16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0 / 32768},
      {"g.caf", "pcm32", SF_FORMAT_CAF | SF_FORMAT_PCM_32, 1e-7},
      {"h.w64", "float", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 0},
      {"i.au", "pcm16", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1.0 / 32768},
      {"j.ogg", "", SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1},  // lossy: compared by its error's RMS
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Outcome r = run_loom(dir, "render " + patch + " --seconds 0.1 --sr 16000 -o " + dir + "/" + c.file +
                                  (c.format.empty() ? "" : " --format " + c.format));
    ASSERT_EQ(r.status, 0) << r.err;
    Sound s;
    ASSERT_TRUE(read_sound(dir + "/" + c.file, s));
    EXPECT_EQ(s.info.format, c.expected);
    // 0.1 s at 16000 Hz.
    EXPECT_EQ(s.info.frames, 1600);
    EXPECT_EQ(s.info.channels, 2);
    EXPECT_EQ(s.info.samplerate, 16000);
    double worst = 0, squares = 0;
    // Both channels feed the same two totals. Channel 2 should hold -0.5, so adding 0.5 leaves its
    // error.
    for (long i = 0; i < s.info.frames; ++i)
      for (double error : {s.at(i, 0) - expected_tone(i), s.at(i, 1) + 0.5}) {
        worst = std::max(worst, std::fabs(error));
        squares += error * error;
      }
    // The RMS is taken over both channels, 2 x 1600 = 3200 samples. A lossy codec may miss single
    // samples by more than any tight bound, so only the average error is limited.
    if (c.tolerance >= 0)
      EXPECT_LE(worst, 1e-3 + c.tolerance);
    else
      EXPECT_LT(std::sqrt(squares / (2.0 * s.info.frames)), 0.05);
  }
}

TEST(Formats, DashWritesWavToStandardOutput) {
  Harness h;
  const std::string dir = h.tempDir(), patch = tone_patch(dir);
  // The output name "-" has no extension to choose a container from, and neither has the file
  // piped, so the format checked below comes from the tool's default container and the sound's own
  // header.
  Outcome r =
      run_loom(dir, "render " + patch + " --seconds 0.05 --sr 16000 --format pcm16 -o - > " + dir + "/piped");
  ASSERT_EQ(r.status, 0) << r.err;
  Sound s;
  ASSERT_TRUE(read_sound(dir + "/piped", s));
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(s.info.frames, 800);
  // -0.5 is exactly -16384/32768 in 16 bits; the margin of 1e-4 is about three steps.
  EXPECT_NEAR(s.at(400, 1), -0.5, 1e-4);
}

TEST(Formats, OutputsThatCannotBeWrittenAreRefusedBeforeLoading) {
  Harness h;
  const std::string dir = h.tempDir(), patch = tone_patch(dir);
  struct Case {
    std::string args, message;
  };
  // Covers unknown and missing extensions, sample formats the container cannot take, an unknown
  // format, a plot together with sound on standard output, and a plot aimed at the output or at
  // the patch itself.
  const std::vector<Case> cases = {
      {"-o " + dir + "/out.mp3", "its name must end in one of .wav"},
      {"-o " + dir + "/out", "its name must end in one of"},
      {"-o " + dir + "/out.flac --format float", "ending in .flac cannot hold float samples"},
      {"-o " + dir + "/out.ogg --format pcm16", "always compressed"},
      {"-o " + dir + "/out.wav --format pcm8", "--format"},
      {"-o - --plot " + dir + "/p.png", "--plot"},
      {"-o " + dir + "/out.wav --plot " + dir + "/out.wav", "--plot " + dir + "/out.wav would write over"},
      {"-o " + dir + "/out.wav --plot " + patch, "would write over " + patch},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run_loom(dir, "render " + patch + " --seconds 0.01 " + c.args + " > " + dir + "/stdout");
    // Status 2 marks a command line that is refused; a class or sound file that cannot be found
    // gives 1 in the tests below.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    // Loading a patch reports its count of boxes on standard error, so the absence of that word
    // shows that the refusal came first.
    EXPECT_FALSE(has(r.err, "boxes")) << "the patch was loaded: " << r.err;
  }
  for (const char *left : {"out.mp3", "out", "out.flac", "out.ogg", "out.wav", "p.png"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + left)) << left;
  // The shell creates this file even when the command is refused, so it exists and must be empty.
  EXPECT_EQ(std::filesystem::file_size(dir + "/stdout"), 0u);
}

// sig~ level in a subpatcher, reached by scripting name through the subpatcher's box id.
const char *kNestedLevel = R"({"patcher": {"boxes": [
  {"box": {"id": "obj-1", "maxclass": "newobj", "text": "p level", "numinlets": 0, "numoutlets": 1,
   "patcher": {"boxes": [
     {"box": {"id": "obj-1", "maxclass": "newobj", "text": "sig~", "varname": "level"}},
     {"box": {"id": "obj-2", "maxclass": "newobj", "text": "outlet"}}],
    "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}}},
  {"box": {"id": "obj-2", "maxclass": "newobj", "text": "dac~"}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";

// The inner sig~ has no argument, so its level comes from --send alone, which makes the samples a
// record of when each message arrived.
TEST(Send, MessagesArriveAtTheirLogicalTimes) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/nested.maxpat", kNestedLevel);
  // At 1000 Hz in vectors of 10, a message at 55 ms is due in the vector of samples 50 to 59.
  Outcome r = run_loom(dir, "render " + dir +
                                "/nested.maxpat --seconds 0.1 --sr 1000 --vs 10 --send \"obj-1.level 0.5\" "
                                "--send \"55 obj-1.level 0.25\" -o " +
                                dir + "/out.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has(r.err, "not delivered")) << r.err;
  Sound s;
  ASSERT_TRUE(read_sound(dir + "/out.wav", s));
  ASSERT_EQ(s.info.frames, 100);
  // The first message has no time and must act before sample 0. The second is due at sample 55 but
  // takes effect from the start of its vector, sample 50. Both levels are exact in float, so
  // equality can be asked for.
  for (long i = 0; i < 100; ++i) ASSERT_EQ(s.at(i, 0), i < 50 ? 0.5f : 0.25f) << i;

  // A message due after the render's end is only a warning here: the status stays 0, unlike in a
  // script below.
  r = run_loom(dir, "render " + dir + "/nested.maxpat --seconds 0.01 --send \"500 obj-1.level 1\" -o " + dir +
                        "/late.wav");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "warning: --send \"500 obj-1.level 1\" was not delivered: the render ended at"))
      << r.err;

  struct Case {
    std::string send, message;
  };
  // A leading number is read as the time. In the last row that leaves obj-1.level as the target
  // with no message after it.
  const std::vector<Case> refused = {
      {"obj-1.nobody bang", "no box or receive name obj-1.nobody"},
      {"-5 obj-1.level 1", "the time must be 0 to 86400000 ms"},
      {"10 obj-1.level", "is not [MS] TARGET MESSAGE"},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.send);
    r = run_loom(dir, "render " + dir + "/nested.maxpat --seconds 0.01 --send \"" + c.send + "\" -o " + dir +
                          "/no.wav");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/no.wav"));

  // In a script the time may never come, or the target may not be there when it does.
  write_file(dir + "/short.loom", "load n " + dir + "/nested.maxpat\nwait 5\n");
  // The target exists only once the script's first line has loaded the patch as n, yet the untimed
  // message must still reach it. The script ends at 5 ms, so the one for 10 ms cannot arrive.
  r = run_loom(dir, "run --send \"n.obj-1.level 1\" --send \"10 n.obj-1.level 1\" " + dir + "/short.loom");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "--send \"10 n.obj-1.level 1\" was not delivered: the script ended at 5 ms"))
      << r.err;
  // The quote mark right before n keeps this from matching the timed message, where a space stands
  // there instead.
  EXPECT_FALSE(has(r.err, "\"n.obj-1.level 1\" was not")) << r.err;
  // With run, a target that is missing when its message is due is reported on standard output,
  // hence the redirection.
  r = run_loom(dir, "run --send \"nobody bang\" " + dir + "/short.loom > " + dir + "/out.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      has(read_file(dir + "/out.txt"), "error: loom: --send \"nobody bang\": no box or receive name nobody"))
      << read_file(dir + "/out.txt");
}

TEST(Report, InertBoxesAreNamedAndStrictMakesThemAnError) {
  Harness h;
  const std::string dir = h.tempDir();
  // Box ids follow the position in the row, from b0, so the inert ones are b1, b3 and b4. The
  // sound path runs through b1, which cuts sig~ off from dac~.
  write_file(dir + "/inert.maxpat", row_patch({"sig~ 0.5", "nosuch~ 0.5", "dac~", "nosuch~ 2", "notathing"},
                                              {{0, 0, 1, 0}, {1, 0, 2, 0}}));
  // Without --strict, inert boxes are reported but the render still succeeds.
  Outcome r = run_loom(dir, "render " + dir + "/inert.maxpat --seconds 0.01 -o " + dir + "/out.wav");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "error: loom: inert.maxpat: nosuch~ 0.5 ... couldn't create (box b1)")) << r.err;
  EXPECT_TRUE(
      has(r.err, "error: loom: inert.maxpat: 5 boxes, 3 inert: nosuch~ \u00d72 (b1, b3), notathing (b4)"))
      << r.err;
  EXPECT_TRUE(has(r.err, "every sample written to")) << "the inert box passes nothing on: " << r.err;

  r = run_loom(dir, "render " + dir + "/inert.maxpat --strict --seconds 0.01 -o " + dir + "/strict.wav");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "error: loom: inert.maxpat: 5 boxes, 3 inert:")) << r.err;
  EXPECT_TRUE(has(r.err, "has inert boxes (--strict)")) << r.err;
  // Strict mode has to stop before an output file is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/strict.wav"));

  // In a script the failure is tied to the line that loaded the patch.
  write_file(dir + "/load.loom", "load p " + dir + "/inert.maxpat\nnew after print after\n");
  r = run_loom(dir, "run --strict " + dir + "/load.loom > " + dir + "/out.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "loom: line 1: " + dir + "/inert.maxpat has inert boxes (--strict)")) << r.err;

  // The counterpart: a patch with no inert box passes --strict, gets a plain post instead of an
  // error, and draws no silence warning.
  write_file(dir + "/fine.maxpat", row_patch({"sig~ 0.5", "dac~"}, {{0, 0, 1, 0}}));
  r = run_loom(dir, "render " + dir + "/fine.maxpat --strict --seconds 0.01 -o " + dir + "/fine.wav");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "post: loom: fine.maxpat: 2 boxes, none inert")) << r.err;
  EXPECT_FALSE(has(r.err, "every sample")) << r.err;
}

TEST(Help, BuiltInAndModuleClassesAndUnknownOnes) {
  Harness h;
  const std::string dir = h.tempDir(), out = dir + "/out.txt";
  Outcome r = run_loom(dir, "help metro > " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = read_file(out);
  // The line breaks and indents are part of the match, so port 0 must come directly under its
  // heading.
  for (const char *part :
       {"metro  (built in)", "creation arguments: any list", "inlets:\n  0  message", "  1  message",
        "outlets:\n  0  message", "messages:", "  bang\n", "  stop\n"})
    EXPECT_TRUE(has(text, part)) << part << " in\n" << text;

  r = run_loom(dir, "help stashlookup~ > " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  text = read_file(out);
  EXPECT_TRUE(has(text, "stashlookup~  (module ")) << text;
  EXPECT_TRUE(has(text, "/stashlookup~.so)")) << text;
  EXPECT_TRUE(has(text, "  0  signal   (signal)")) << "assist texts: " << text;
  EXPECT_TRUE(has(text, "  set  ")) << text;

  r = run_loom(dir, "help dac~ 1 2 3 > " + out);  // the ports of an instance made with ARGS
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(read_file(out), "  2  signal ")) << read_file(out);
  // Without this, -5 could be taken for an unknown option.
  EXPECT_EQ(run_loom(dir, "help metro -5 > " + out).status, 0) << "a negative number is an argument";
  // Two arguments give outlets 0 and 1 for the matches, so the outlet for everything else is
  // number 2.
  r = run_loom(dir, "help route a b > " + out);  // a control class's texts, after its arguments
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(read_file(out), "  2  message  (anything) No Match: Input Unchanged")) << read_file(out);

  r = run_loom(dir, "help nosuchclass > " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "no such object: nosuchclass")) << r.err;
}

TEST(Help, EveryCommandTakesHelp) {
  Harness h;
  const std::string dir = h.tempDir(), out = dir + "/out.txt";
  for (const char *command : {"render", "play", "run", "plot", "help", "classes"}) {
    SCOPED_TRACE(command);
    Outcome r = run_loom(dir, std::string(command) + " --help > " + out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(read_file(out), std::string("Usage: loom ") + command)) << read_file(out);
  }
  ASSERT_EQ(run_loom(dir, "run --help > " + out).status, 0);
  EXPECT_TRUE(has(read_file(out), "click NAME")) << "the script grammar: " << read_file(out);
  ASSERT_EQ(run_loom(dir, "--help > " + out).status, 0);
  for (const char *command : {"render", "play", "run", "plot", "help", "classes"})
    EXPECT_TRUE(has(read_file(out), command));
  // No command at all, only a redirection, counts as a wrong command line.
  EXPECT_EQ(run_loom(dir, "> " + out).status, 2);
}

TEST(Classes, JsonMarksBuiltInsAndModules) {
  Harness h;
  const std::string dir = h.tempDir(), out = dir + "/out.json";
  ASSERT_EQ(run_loom(dir, "classes --json > " + out).status, 0);
  nlohmann::json list = nlohmann::json::parse(read_file(out));
  std::map<std::string, std::string> kinds;
  // A class that is not listed reads as an empty string from the map below, so the comparison
  // fails without an exception.
  for (const auto &entry : list) kinds[entry["name"].get<std::string>()] = entry["kind"].get<std::string>();
  EXPECT_EQ(kinds["metro"], "builtin");
  EXPECT_EQ(kinds["stash~"], "module");
  ASSERT_EQ(run_loom(dir, "classes > " + out).status, 0);
  EXPECT_TRUE(has(read_file(out), "metro  (built in)\n"));
  EXPECT_TRUE(has(read_file(out), "stash~  (module)\n"));
}

// A decoded image, with pixels stored row by row from the top: in a picture 640 wide, at(320, 340)
// reads index 340 x 640 + 320 = 217920. Coordinates are not checked, so callers must first know
// the size. The set of distinct colours tells a drawn picture from a blank one.
struct Picture {
  int width = 0, height = 0;
  std::set<uint32_t> colours;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  std::vector<uint32_t> pixels;
};

// Appends to p, so p must be a fresh Picture; a reused one would keep its old pixels in front and
// at() would read those.
bool read_png(const std::string &path, Picture &p) {
  cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns a surface object even on failure, and it still has to be released.
    cairo_surface_destroy(s);
    return false;
  }
  p.width = cairo_image_surface_get_width(s);
  p.height = cairo_image_surface_get_height(s);
  const unsigned char *data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Rows are stride bytes apart, which may be more than four times the width, so each row is
      // found by bytes and then indexed by pixel. The mask drops the top byte and leaves 0xRRGGBB.
      uint32_t v = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride)[x] & 0xffffff;
      p.pixels.push_back(v);
      p.colours.insert(v);
    }
  // The pixel data belongs to the surface, so it has to be copied out before this.
  cairo_surface_destroy(s);
  return true;
}

TEST(Plot, APictureOfTheAskedSizeThatShowsTheSound) {
  Harness h;
  const std::string dir = h.tempDir(), patch = tone_patch(dir);
  Outcome r = run_loom(dir, "render " + patch + " --seconds 0.5 --sr 16000 -o " + dir + "/tone.wav --plot " +
                                dir + "/render.png");
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_loom(dir, "plot " + dir + "/tone.wav -o " + dir + "/tone.png --width 640 --height 400");
  ASSERT_EQ(r.status, 0) << r.err;
  Picture p, q;
  Sound s;
  ASSERT_TRUE(read_png(dir + "/tone.png", p));
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 400);
  EXPECT_GT(p.colours.size(), 30u) << "a blank picture";
  // Along the spectrogram's bottom rows, the 100 Hz line is the brightest thing there is.
  auto brightness = [](uint32_t c) { return (c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff); };
  // Rows count downwards, so the larger y values are the lower frequencies. Both scans use column
  // 320, the middle of the picture, and depend on the 640 by 400 size asked for above.
  uint32_t low = 0, high = 0;
  for (int y = 340; y < 362; ++y) low = std::max(low, brightness(p.at(320, y)));
  for (int y = 200; y < 260; ++y) high = std::max(high, brightness(p.at(320, y)));
  // Brightness is the sum of three colour bytes, 765 at most, so a lead of 200 is a clear
  // difference.
  EXPECT_GT(low, high + 200) << "no bright line near the bottom of the spectrogram";
  ASSERT_TRUE(read_png(dir + "/render.png", q));
  // No size was given to render --plot, so this is the default.
  EXPECT_EQ(q.width, 1200);
  EXPECT_EQ(q.height, 800);

  // Names the input by another path, through the parent folder and back, so comparing the two
  // names as text would not notice that they are the same file.
  r = run_loom(dir, "plot " + dir + "/tone.wav -o " + dir + "/../" +
                        std::filesystem::path(dir).filename().string() + "/tone.wav");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "would write over the sound it draws")) << r.err;
  // The refused plot must have left the sound readable.
  ASSERT_TRUE(read_sound(dir + "/tone.wav", s));

  r = run_loom(dir, "plot " + dir + "/absent.wav -o " + dir + "/absent.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "cannot read")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/absent.png"));
}

}  // namespace
