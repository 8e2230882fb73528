// `loom render` end to end: the written file's length, rate, channels, format and content,
// adc~ fed from --in, and the failures that must give a message and a non-zero status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "tool_run.h"

namespace {

using loom::test::Harness;
using loom::test::Outcome;
using loom::test::read_sound;
using loom::test::Sound;

using loom::test::row_patch;
using loom::test::run_loom;
using loom::test::read_file;
using loom::test::write_file;

const std::string kLoom = LOOM_BINARY;

TEST(Render, WritesExactlyTheFramesRateAndChannelsAsked) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/tone.maxpat",
             row_patch({"cycle~ 441", "sig~ 0.5", "dac~ 1 3"}, {{0, 0, 2, 0}, {1, 0, 2, 1}}));
  Outcome r = run_loom(dir, "render " + dir + "/tone.maxpat --seconds 0.1 --sr 22050 -o " + dir + "/out.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  Sound s;
  ASSERT_TRUE(read_sound(dir + "/out.wav", s));
  EXPECT_EQ(s.info.frames, 2205);  // not a whole number of 64-sample vectors
  EXPECT_EQ(s.info.samplerate, 22050);
  EXPECT_EQ(s.info.channels, 3);
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  double worst = 0;
  for (long i = 0; i < s.info.frames; ++i) {
    worst = std::max(worst, std::fabs(s.at(i, 0) - std::cos(2 * M_PI * 441.0 * i / 22050)));
    ASSERT_EQ(s.at(i, 1), 0.0f) << i;
    ASSERT_EQ(s.at(i, 2), 0.5f) << i;
  }
  EXPECT_LT(worst, 1e-3);
}

TEST(Render, DefaultsFormatsAndAdcInput) {
  Harness h;
  const std::string dir = h.tempDir();
  {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open((dir + "/in.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> frames;
    for (int i = 0; i < 100; ++i) frames.insert(frames.end(), {i / 200.0f, -0.25f});
    sf_writef_float(f, frames.data(), 100);
    sf_close(f);
  }
  write_file(dir + "/thru.maxpat", row_patch({"adc~ 2 1", "dac~ 1 2"}, {{0, 0, 1, 0}, {0, 1, 1, 1}}));
  Outcome r =
      run_loom(dir, "render " + dir + "/thru.maxpat --seconds 0.02 --sr 8000 --vs 16 --format pcm24 --in " +
                        dir + "/in.wav -o " + dir + "/thru.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  Sound s;
  ASSERT_TRUE(read_sound(dir + "/thru.wav", s));
  EXPECT_EQ(s.info.frames, 160);
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  for (long i = 0; i < 160; ++i) {
    ASSERT_NEAR(s.at(i, 0), i < 100 ? -0.25f : 0.0f, 1e-6) << i;  // adc~ 2 1 swaps the channels
    ASSERT_NEAR(s.at(i, 1), i < 100 ? i / 200.0f : 0.0f, 1e-6) << i;
  }

  // No dac~ still gives one channel; out.wav in the current folder and 10 s are the defaults.
  write_file(dir + "/silent.maxpat", row_patch({"print x"}, {}));
  r = run_loom(dir, "render " + dir + "/silent.maxpat --format pcm16 --sr 1000 -o " + dir + "/silent.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(read_sound(dir + "/silent.wav", s));
  EXPECT_EQ(s.info.channels, 1);
  EXPECT_EQ(s.info.frames, 10000);
  EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST(Render, FailuresGiveAMessageAndANonZeroStatus) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/ok.maxpat", row_patch({"sig~ 1", "dac~"}, {{0, 0, 1, 0}}));
  write_file(dir + "/broken.maxpat", "{");
  write_file(dir + "/forever.loom", "wait 1e300\n");
  struct Case {
    std::string args, message;
    int status;
  };
  const std::vector<Case> cases = {
      {"render " + dir + "/absent.maxpat -o " + dir + "/x.wav", "no file", 1},
      {"render " + dir + "/broken.maxpat -o " + dir + "/x.wav", "broken.maxpat: not valid JSON", 1},
      {"render " + dir + "/ok.maxpat --seconds 0.01 -o " + dir + "/no/such/folder/x.wav", "cannot write", 1},
      {"render " + dir + "/ok.maxpat --in " + dir + "/absent.wav", "cannot read", 1},
      {"render " + dir + "/ok.maxpat --seconds -1", "--seconds", 2},
      {"render " + dir + "/ok.maxpat --format mp3", "--format", 2},
      {"render " + dir + "/ok.maxpat --vs", "--vs", 2},
      {"render", "PATCH is required", 2},
      {"bogus", "unknown command", 2},
      {"render " + dir + "/ok.maxpat -o " + dir + "/ok.maxpat", "would write over", 2},
      {"render " + dir + "/ok.maxpat --in " + dir + "/broken.maxpat -o " + dir + "/../" +
           std::filesystem::path(dir).filename().string() + "/broken.maxpat",
       "would write over", 2},
      {"run " + dir + "/absent.loom", "cannot read", 1},
      {"run " + dir, "cannot read", 1},  // a folder is no script
      {"run " + dir + "/forever.loom", "line 1: bad time 1e300", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run_loom(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::ifstream(dir + "/x.wav").good());
  EXPECT_EQ(std::filesystem::file_size(dir + "/ok.maxpat"),
            row_patch({"sig~ 1", "dac~"}, {{0, 0, 1, 0}}).size());
  EXPECT_EQ(std::filesystem::file_size(dir + "/broken.maxpat"), 1u);
}

void write_sound(const std::string &path, long frames) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> samples(static_cast<size_t>(frames), 0.25f);
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
}

// The render's temporary files left in a folder.
std::vector<std::string> temporaries(const std::string &dir) {
  std::vector<std::string> found;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().find(".loom-") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

// Whatever the patch reads, when it reads it, is as safe from -o as the patch itself: a
// hosted patch, and a sound file that a stash~ opens once the render runs.
TEST(Render, NeverWritesOverAFileThePatchRead) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/voice.maxpat", row_patch({"pool.self~ 1 0", "pool.out~ 1"}, {{0, 0, 1, 0}}));
  write_sound(dir + "/sound.wav", 100);
  write_file(dir + "/reads.maxpat", row_patch({"patchpool~ voice declareio 0 1 0 0 1", "stash~ reads-snd sound.wav",
                                      "stashlookup~ reads-snd", "dac~ 1 2"},
                                     {{0, 0, 3, 0}, {2, 0, 3, 1}}));
  // A patch file is no sound file name, so it is refused before anything loads (status 2); a
  // sound file the patch read is refused once the render knows it (status 1).
  struct Case {
    const char *read;
    int status;
    const char *why;
  };
  for (Case c : {Case{"voice.maxpat", 2, "cannot tell what sound file"}, Case{"sound.wav", 1, "would write over"}}) {
    SCOPED_TRACE(c.read);
    const std::string read = c.read;
    const std::string before = read_file(dir + "/" + read);
    Outcome r = run_loom(dir, "render " + dir + "/reads.maxpat --seconds 0.1 -o " + dir + "/" + read);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir + "/" + read), before);
  }
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// A render that fails part way (here: the file size limit of the process, as a full disk
// would) leaves the earlier output as it was and no partial file.
TEST(Render, AFailedWriteLeavesTheEarlierOutput) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/tone.maxpat", row_patch({"sig~ 0.5", "dac~"}, {{0, 0, 1, 0}}));
  write_file(dir + "/out.wav", "an earlier render");
  Outcome r = run_loom(dir, "render " + dir + "/tone.maxpat --seconds 10 -o " + dir + "/out.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string earlier = read_file(dir + "/out.wav");
  // SIGXFSZ ignored: a write past the limit fails with EFBIG instead of ending the process.
  const std::string limited = "sh -c \"trap '' XFSZ; ulimit -f 64; exec " + kLoom + " render " + dir +
                              "/tone.maxpat --seconds 10 -o " + dir + "/out.wav\"";
  int status = std::system((limited + " 2>" + dir + "/stderr.txt").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << read_file(dir + "/stderr.txt");
  EXPECT_NE(read_file(dir + "/stderr.txt").find("writing " + dir + "/out.wav failed"), std::string::npos);
  EXPECT_EQ(read_file(dir + "/out.wav"), earlier);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// Stopped by a signal, a render ends by that signal, removes what it had written and leaves the
// earlier output untouched.
TEST(Render, ASignalLeavesTheEarlierOutputAndNoPartialFile) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/tone.maxpat", row_patch({"sig~ 0.5", "dac~"}, {{0, 0, 1, 0}}));
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    write_file(dir + "/out.wav", "an earlier render");
    const std::string patchFile = dir + "/tone.maxpat", output = dir + "/out.wav";
    // One sample a vector keeps the render long and its file small.
    const char *argv[] = {
        kLoom.c_str(), "render", patchFile.c_str(), "--seconds", "86400", "--sr", "1000", "--vs",
        "1",           "-o",     output.c_str(),    nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kLoom.c_str(), &quiet, nullptr, const_cast<char **>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    // Once the render is writing: its temporary file is there (or the output itself changed).
    for (int waited = 0;
         temporaries(dir).empty() && read_file(output) == "an earlier render" && waited < 1000; ++waited)
      usleep(10000);
    usleep(50000);
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(read_file(output), "an earlier render");
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
  }
}

TEST(Run, LinesOfAnyBlanksAreBlankLines) {
  Harness h;
  const std::string dir = h.tempDir();
  write_file(dir + "/blanks.loom", "\f\n \v\t\r\nnew p print blanks\n\fsend p bang\f\n");
  Outcome r = run_loom(dir, "run " + dir + "/blanks.loom >" + dir + "/out.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(dir + "/out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out, "post: blanks: bang\n");
}

}  // namespace
