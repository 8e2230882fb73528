// stash~, stashgroup~ and stashinfo~ with real files written here by libsndfile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "buffer_access.h"
#include "harness.h"
#include "sound_files.h"

namespace {

using buffer_test::ramp;
using buffer_test::ramp_word;
using buffer_test::word_value;
using buffer_test::Words;
using buffer_test::write_words;
using loom::test::assistText;
using loom::test::Harness;

// Drives stash~, stashgroup~ and stashinfo~ through a Harness and checks the result from two
// sides. A test writes a sound file into the harness's temporary directory, sends a message naming
// it, then reads the Stash fields directly or compares the text captured from watched outlets.
// Results are checked right after a send, so loading has to finish inside the message call. SetUp
// runs buffer_access_init before the test body makes its objects. Most stashes get a fresh name,
// since a symbol still bound by an earlier one would be refused.
class StashTest : public ::testing::Test {
 protected:
  void SetUp() override { buffer_access_init(); }

  // A name no earlier test has bound: symbols outlive the harness.
  std::string fresh_name() {
    // The counter restarts at 0 in each test because googletest builds a new fixture for it, so
    // the test name is what keeps two tests apart, as in "stash-FreeingLeavesTheName-0". Two
    // fixtures that share a test name would produce the same symbols.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("stash-") + info->name() + "-" + std::to_string(names++);
  }
  // A failed write is recorded but the path is still returned, so the test goes on and fails again
  // at the load. Writing a name twice replaces the earlier file.
  std::string file(const std::string &name, int format, int channels, const Words &words, int rate = 48000) {
    const std::string path = h.tempDir() + "/" + name;
    EXPECT_TRUE(write_words(path, format, channels, rate, words));
    return path;
  }
  // A file system entry that is not a regular file, made by `make` (mkfifo, mkdir).
  std::string special(const std::string &name, int (*make)(const std::string &)) {
    // The parameter is a plain function pointer, so a lambda passed here cannot capture. It must
    // return 0 on success, as mkfifo and mkdir do.
    const std::string path = h.tempDir() + "/" + name;
    EXPECT_EQ(make(path), 0) << path;
    return path;
  }
  // The cast depends on the object header being the first member of Stash; ob() goes the other way
  // through that header. A null from make stays null, which lets callers test the result.
  Stash *make_stash(const std::string &name) { return reinterpret_cast<Stash *>(h.make("stash~ " + name)); }
  t_object *ob(Stash *s) { return &s->header.z_ob; }

  // Every sample of every held channel, decoded, against the words the file was written with.
  static void expect_samples(const Stash *s, const Words &words, int fileChannels,
                             const std::vector<int> &held) {
    // Both sides are interleaved, but with different strides: with held {1, 0} of a two-channel
    // file, frame 3 of held channel 0 is compared with words[3 * 2 + 1]. The loop runs to
    // s->frames, so callers check the frame count themselves, or an empty stash would pass. A
    // failing ASSERT leaves this helper, not the calling test.
    for (int32_t f = 0; f < s->frames; ++f)
      for (size_t c = 0; c < held.size(); ++c)
        ASSERT_EQ(buffer_read_sample(s->samples, s->format, s->channels, int32_t(c), f),
                  word_value(words[size_t(f * fileChannels + held[c])]))
            << "frame " << f << " channel " << c;
  }
  // The length is in bytes, so callers multiply sample counts by the sample width; a length of
  // zero counts as all zero.
  static bool all_zero(const char *p, size_t n) {
    for (size_t k = 0; k < n; ++k)
      if (p[k]) return false;
    return true;
  }

  Harness h;
  int names = 0;
};

TEST_F(StashTest, LoadsEachAcceptedFormatInItsOwnWidthBetweenZeroGuards) {
  struct Case {
    const char *file;
    int sfFormat;
    int32_t format;
  };
  const Case cases[] = {
      {"a16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Int16},
      {"a24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Int24},
      {"a32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, Int32},
      {"af.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Float32},
      {"a16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, Int16},
      {"af.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, Float32},
  };
  const Words words = ramp(300, 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Stash *s = make_stash(fresh_name());
    ASSERT_NE(s, nullptr);
    // The watch has to be in place before the message, because the bang is sent while the file
    // loads.
    const auto &bangs = h.watch(ob(s), 0);
    h.send(ob(s), 0, "open " + file(c.file, c.sfFormat, 2, words));
    ASSERT_EQ(bangs, std::vector<std::string>{"bang"});
    ASSERT_EQ(s->valid, 1);
    EXPECT_EQ(s->inUse, 0);
    EXPECT_EQ(s->frames, 300);
    EXPECT_EQ(s->channels, 2);
    EXPECT_EQ(s->format, c.format);
    EXPECT_EQ(s->sampleRate, 48000.0);
    expect_samples(s, words, 2, {0, 1});
    const int32_t width = sample_width(c.format);
    // The distances are in bytes. For 24-bit stereo the block starts with 16 * 3 = 48 zero bytes,
    // then 300 * 2 * 3 = 1800 bytes of samples, then 48 * 3 = 144 zero bytes; 600 below is 300
    // frames of two channels.
    EXPECT_EQ(s->samples - s->memory, 16 * width);
    EXPECT_TRUE(all_zero(s->memory, size_t(16 * width)));
    EXPECT_TRUE(all_zero(s->samples + 600 * width, size_t(48 * width)));
  }
}

TEST_F(StashTest, HoldsTheSameBytesWhateverTheFileByteOrder) {
  const Words words = ramp(500, 2);
  // Each load gets its own stash and name, so the WAV block stays untouched while the others are
  // compared with it. The check is an EXPECT because googletest's fatal assertions cannot be used
  // in a function that returns a value.
  auto load = [&](const char *name, int format) {
    Stash *s = make_stash(fresh_name());
    h.send(ob(s), 0, "open " + file(name, format, 2, words));
    EXPECT_EQ(s->valid, 1) << name;
    return s;
  };
  const Stash *wav = load("b24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  // Big-endian AIFF is swapped; extensible WAV, Wave64 and little-endian AIFF are not.
  for (const Stash *other : {load("b24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24),
                             load("b24x.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24),
                             load("b24.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24),
                             load("b24le.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE)}) {
    // The frame count is settled first because the comparison below reads 3000 bytes from both
    // blocks.
    ASSERT_EQ(other->frames, 500);
    EXPECT_EQ(std::memcmp(other->samples, wav->samples, 500 * 2 * 3), 0);
  }
}

TEST_F(StashTest, RefusesOtherSampleFormatsAndMissingFilesKeepingTheOldBlock) {
  Stash *s = make_stash(fresh_name());
  h.send(ob(s), 0, "open " + file("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(100, 1)));
  ASSERT_EQ(s->valid, 1);
  // Kept to show that a refused load neither frees nor moves the block: the memory and frame count
  // stay, and clearing valid is what marks the contents as unusable.
  const char *block = s->memory;
  const std::string refused[] = {
      file("u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, ramp(100, 1)),
      file("s8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, ramp(100, 1)),
      file("d.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, ramp(100, 1)),
      file("c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, ramp(100, 1)),  // compressed: no raw samples
      h.tempDir() + "/missing.wav",
      "1234",
      std::string(600, 'x') + ".wav",  // longer than a file name may be
      special("fifo.wav",
              [](const std::string &f) { return mkfifo(f.c_str(), 0600); }),  // no writer: open blocks
      special("folder.wav", [](const std::string &f) { return mkdir(f.c_str(), 0700); }),
  };
  // Watching starts after the good load, so its bang is not recorded and the list must still be
  // empty after the nine refusals.
  const auto &bangs = h.watch(ob(s), 0);
  for (const std::string &name : refused) {
    SCOPED_TRACE(name.substr(0, 60));
    // Without this, the message logged for the previous name would satisfy the check for the next
    // one.
    h.clearLog();
    h.send(ob(s), 0, "open " + name);
    EXPECT_TRUE(h.logHas("stash~: could not find / open named file"));
    EXPECT_EQ(s->valid, 0);
    // A claim left behind by a failed load would make the next one fail as "in use" instead.
    EXPECT_EQ(s->inUse, 0);
    EXPECT_EQ(s->memory, block);
    EXPECT_EQ(s->frames, 100);
  }
  EXPECT_TRUE(bangs.empty());
  // Without arguments nothing happens at all.
  h.clearLog();
  // The refusals left valid at 0, so a good file is loaded first; otherwise an "open" without
  // arguments that cleared the flag would go unnoticed.
  h.send(ob(s), 0, "open " + file("good2.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(100, 1)));
  ASSERT_EQ(s->valid, 1);
  h.send(ob(s), 0, "open");
  h.send(ob(s), 0, "replace");
  EXPECT_EQ(s->valid, 1);
  EXPECT_TRUE(h.log().empty());
}

TEST_F(StashTest, SelectsWrapsAndRepeatsChannels) {
  struct Case {
    int fileChannels;
    const char *numbers;
    std::vector<int> held;  // file channel of each held channel
  };
  // The numbers in a message count from 1, held counts from 0. Asking for 7 of three channels
  // gives (7 - 1) mod 3 = 0, and 3 of two gives (3 - 1) mod 2 = 0. Numbers below 1 give the first
  // channel, and no numbers keep the file's channels as they are.
  const Case cases[] = {
      {1, "1 1", {0, 0}}, {2, "0 -1 3", {0, 0, 0}},
      {2, "2 1", {1, 0}}, {3, "2 2 1 3 1", {1, 1, 0, 2}},  // a fifth number is ignored
      {3, "7", {0}},      {3, "", {0, 1, 2}},
  };
  // More frames than the staging area holds at once.
  constexpr int64_t kFrames = 25003;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.numbers);
    const Words words = ramp(kFrames, c.fileChannels);
    const std::string path = file("sel" + std::to_string(c.fileChannels) + ".wav",
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_24, c.fileChannels, words);
    Stash *s = make_stash(fresh_name());
    h.send(ob(s), 0, "replace " + path + " " + c.numbers);
    ASSERT_EQ(s->valid, 1);
    // The comparison further down uses held.size() as the channel count, so a mismatch has to stop
    // the test here.
    ASSERT_EQ(s->channels, int32_t(c.held.size()));
    ASSERT_EQ(s->frames, kFrames);
    expect_samples(s, words, c.fileChannels, c.held);
    EXPECT_TRUE(all_zero(s->samples + kFrames * s->channels * 3, 48 * 3));
  }
}

TEST_F(StashTest, WideFilesGetGuardsForEveryChannel) {
  const Words words = ramp(50, 20);
  Stash *s = make_stash(fresh_name());
  h.send(ob(s), 0, "open " + file("wide.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 20, words));
  ASSERT_EQ(s->valid, 1);
  ASSERT_EQ(s->channels, 20);
  // A frame before frame 0 and three after the last, for every channel.
  EXPECT_GE(s->samples - s->memory, 21 * 2);
  // 1000 samples plus guards of 32 and 96 make 1128 samples, or 2256 bytes. The guards of 16 and
  // 48 seen with two channels would be too short here: one frame before and three after need 20
  // and 60 samples.
  EXPECT_EQ(stash_block_bytes(50, 20, 2), (50 * 20 + 32 + 96) * 2);
  expect_samples(s, words, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
}

// Zero is the refusal value, so a caller has to test for it before allocating. In the
// 600-million-frame case the frame count itself fits in 32 bits, but 600,000,000 * 2 * 2 =
// 2,400,000,000 bytes is beyond 2,147,483,647.
TEST_F(StashTest, BlockSizesThatDoNotFitAreRefused) {
  EXPECT_GT(stash_block_bytes(1000, 2, 3), 0);
  EXPECT_EQ(stash_block_bytes(int64_t(1) << 31, 1, 2), 0);  // more frames than a 32-bit count
  EXPECT_EQ(stash_block_bytes(600'000'000, 2, 2), 0);       // beyond 32-bit byte offsets
  EXPECT_EQ(stash_block_bytes(100, 0, 2), 0);
  EXPECT_EQ(stash_block_bytes(-1, 1, 2), 0);
}

TEST_F(StashTest, BindsANameOnlyWhenItIsFree) {
  const std::string a = fresh_name(), b = fresh_name();
  Stash *first = make_stash(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(gensym(a.c_str())->s_thing, ob(first));
  EXPECT_EQ(first->name, gensym(a.c_str()));

  // The object is still created when its name is taken; it just stays nameless and can be given a
  // name later, as the end of this test does.
  Stash *second = make_stash(a);
  EXPECT_TRUE(h.logHas("stash~: name " + a + " already in use!"));
  EXPECT_EQ(second->name, nullptr);
  h.clearLog();
  h.send(ob(first), 0, "set " + a);  // its own name, again
  EXPECT_TRUE(h.logHas("stash~: name " + a + " already in use!"));

  const std::string taken = fresh_name();
  // A buffer~ occupies the same symbol binding, so a stash~ cannot take its name either. The
  // failed rename must leave the old binding in place.
  h.make("buffer~ " + taken + " 10");
  h.clearLog();
  h.send(ob(first), 0, "name " + taken);
  EXPECT_TRUE(h.logHas("stash~: name " + taken + " already in use!"));
  EXPECT_EQ(gensym(a.c_str())->s_thing, ob(first));

  // Renaming releases the old symbol, and the second stash can take that name only after this
  // step.
  h.send(ob(first), 0, "name " + b);
  EXPECT_EQ(gensym(a.c_str())->s_thing, nullptr);
  EXPECT_EQ(gensym(b.c_str())->s_thing, ob(first));
  h.send(ob(second), 0, "set " + a);
  EXPECT_EQ(gensym(a.c_str())->s_thing, ob(second));
}

TEST_F(StashTest, FreeingLeavesTheName) {
  const std::string name = fresh_name();
  t_atom args[2];
  atom_setsym(args, gensym(name.c_str()));
  atom_setsym(args + 1, gensym(file("f.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(10, 1)).c_str()));
  // Created directly rather than through the harness because the test frees it itself. The
  // arguments are atoms, so the path is one symbol and is not parsed from text.
  auto *s = static_cast<Stash *>(object_new_typed(CLASS_BOX, gensym("stash~"), 2, args));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->valid, 1);
  EXPECT_EQ(gensym(name.c_str())->s_thing, ob(s));
  object_free(s);
  // The symbol outlives the object, so a binding left here would hand later lookups a pointer to
  // freed memory. The comparison uses the symbol because s may no longer be read.
  EXPECT_EQ(gensym(name.c_str())->s_thing, nullptr);
}

TEST_F(StashTest, CreationArgumentsBindAndLoad) {
  const std::string name = fresh_name();
  const std::string path = file("arg.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, ramp(64, 2));
  Stash *s = reinterpret_cast<Stash *>(h.make("stash~ " + name + " " + path));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gensym(name.c_str())->s_thing, ob(s));
  EXPECT_EQ(s->valid, 1);
  EXPECT_EQ(s->channels, 2);
  Stash *empty = reinterpret_cast<Stash *>(h.make("stash~"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->valid, 0);
  EXPECT_EQ(empty->memory, nullptr);
  EXPECT_EQ(empty->sampleRate, 0.0);
  // "valid" hands out the address of valid, with inUse right after it.
  EXPECT_EQ(object_method(ob(s), gensym("valid")), &s->valid);
}

TEST_F(StashTest, RefusesToReplaceDataInUseAndLoadsOnceReleased) {
  Stash *s = make_stash(fresh_name());
  h.send(ob(s), 0, "open " + file("one.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(100, 1)));
  ASSERT_EQ(s->valid, 1);
  const std::string two = file("two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ramp(200, 2));
  const char *block = s->memory;
  // The claim raises inUse to 1. An open refused for this reason leaves valid set, unlike one
  // whose file cannot be loaded, and must leave the reader's count at 1.
  buffer_claim(ob(s));  // a reader inside its vector
  h.send(ob(s), 0, "open " + two);
  EXPECT_TRUE(h.logHas("stash~: in use - cannot replace contents"));
  EXPECT_EQ(s->valid, 1);
  EXPECT_EQ(s->inUse, 1);
  EXPECT_EQ(s->memory, block);
  EXPECT_EQ(s->frames, 100);
  buffer_release(ob(s));
  h.send(ob(s), 0, "open " + two);
  EXPECT_EQ(s->valid, 1);
  EXPECT_EQ(s->frames, 200);
  EXPECT_EQ(s->channels, 2);
  EXPECT_EQ(s->inUse, 0);
}

// ---- stashgroup~ ---------------------------------------------------------------------

class StashGroupTest : public StashTest {
 protected:
  // The base SetUp comes first so that buffer access is initialised before the group is made.
  // counts points at the harness's own list, so it keeps showing new output without another watch.
  void SetUp() override {
    StashTest::SetUp();
    group = h.make("stashgroup~", "group");
    ASSERT_NE(group, nullptr);
    counts = &h.watch(group, 0);
    sound = file("g.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ramp(100, 2));
  }
  // Whatever is bound to the symbol is taken for a Stash without a class check; an unbound name
  // gives null.
  Stash *bound(const std::string &name) { return reinterpret_cast<Stash *>(gensym(name.c_str())->s_thing); }

  t_object *group = nullptr;
  const std::vector<std::string> *counts = nullptr;
  std::string sound;
};

TEST_F(StashGroupTest, LoadsNamedStashesAndCountsThem) {
  const std::string a = fresh_name(), b = fresh_name();
  h.send(group, 0, "load " + a + " " + sound);
  h.send(group, 0, "load " + b + " " + sound + " 2");
  EXPECT_EQ(*counts, (std::vector<std::string>{"int 1", "int 2"}));
  ASSERT_NE(bound(a), nullptr);
  EXPECT_EQ(object_classname(bound(a)), gensym("stash~"));
  EXPECT_EQ(bound(a)->valid, 1);
  EXPECT_EQ(bound(a)->channels, 2);
  EXPECT_EQ(bound(b)->channels, 1);
  // The selection "2" put the file's second channel in held channel 0. Its frame 7 is -7 + 64 = 57
  // on the ramp, or 57 / 32768 once decoded.
  EXPECT_EQ(buffer_read_sample(bound(b)->samples, bound(b)->format, 1, 0, 7), word_value(ramp_word(7, 1)));

  h.send(group, 0, "clear");
  EXPECT_EQ(counts->back(), "int 0");
  EXPECT_EQ(bound(a), nullptr);
  EXPECT_EQ(bound(b), nullptr);
}

TEST_F(StashGroupTest, FailedOrMalformedLoadsLeaveNothingBehind) {
  const std::string name = fresh_name();
  for (const std::string &args :
       {name + " " + h.tempDir() + "/none.wav", name, name + " 5", std::string("5 ") + sound}) {
    SCOPED_TRACE(args);
    h.send(group, 0, "load " + args);
    // The count is sent even when a load fails, which is why four bad loads give four outputs. A
    // "load" without arguments sends nothing.
    EXPECT_EQ(counts->back(), "int 0");
    EXPECT_EQ(bound(name), nullptr);
  }
  EXPECT_EQ(counts->size(), 4u);
  h.send(group, 0, "load");
  EXPECT_EQ(counts->size(), 4u);
}

TEST_F(StashGroupTest, TheSameNameTwiceLoadsBothButOnlyTheFirstIsFound) {
  const std::string name = fresh_name();
  const std::string other = file("g1.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(30, 1));
  h.send(group, 0, "load " + name + " " + sound);
  h.send(group, 0, "load " + name + " " + other);
  EXPECT_TRUE(h.logHas("stash~: name " + name + " already in use!"));
  // The second stash counts although it could not take the name; the lookup below still finds the
  // first file's 100 frames, not the other's 30.
  EXPECT_EQ(*counts, (std::vector<std::string>{"int 1", "int 2"}));
  EXPECT_EQ(bound(name)->frames, 100);
}

TEST_F(StashGroupTest, StopsAtItsCapacity) {
  const std::string name = fresh_name();
  // Reusing one name is enough to fill the group, because a nameless stash takes up a place as
  // well. The 4097th load is refused and the count is repeated.
  for (int k = 0; k < 4096; ++k) h.send(group, 0, "load " + name + " " + sound);
  ASSERT_EQ(counts->back(), "int 4096");
  h.clearLog();
  h.send(group, 0, "load " + name + " " + sound);
  EXPECT_EQ(counts->back(), "int 4096");
  EXPECT_TRUE(h.logHas("stashgroup~: already holds 4096 buffers"));
  h.send(group, 0, "clear");
  EXPECT_EQ(counts->back(), "int 0");
}

// ---- stashinfo~ ----------------------------------------------------------------------

TEST_F(StashTest, InfoReportsLengthRateAndChannelsRightToLeft) {
  const std::string buf = fresh_name(), st = fresh_name();
  t_buffer_obj *b = reinterpret_cast<t_buffer_obj *>(h.make("buffer~ " + buf + " 1000 2"));
  ASSERT_NE(b, nullptr);
  t_atom rate;
  // The rate is taken from the buffer~ itself and formatted by the harness, so the expected text
  // does not assume a system sample rate.
  atom_setfloat(&rate, b->b_sr);
  t_object *info = h.make("stashinfo~ " + buf, "info");
  for (long o = 0; o < 3; ++o) h.watch(info, o);
  h.send(info, 0, "bang");
  EXPECT_EQ(h.events(),
            (std::vector<std::string>{"info[2]: int 2", "info[1]: float " + loom::test::atomsText(1, &rate),
                                      "info[0]: float 1000"}));

  Stash *s = make_stash(st);
  // "set" reports at once, without a bang, so the size noted before it marks where the new events
  // start.
  const size_t before = h.events().size();
  h.send(info, 0, "set " + st);  // never loaded: no rate
  EXPECT_EQ(std::vector<std::string>(h.events().begin() + long(before), h.events().end()),
            (std::vector<std::string>{"info[2]: int 0", "info[1]: float 0", "info[0]: float 0"}));
  h.send(ob(s), 0, "open " + file("i.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ramp(2400, 1), 48000));
  h.send(info, 0, "bang");
  // 2400 frames at 48000 per second last 50 ms.
  EXPECT_EQ(h.events().back(), "info[0]: float 50");
  h.send(ob(s), 0, "open nothing-here.wav");  // failed: no frames or channels, but its rate
  const size_t failed = h.events().size();
  h.send(info, 0, "bang");
  EXPECT_EQ(std::vector<std::string>(h.events().begin() + long(failed), h.events().end()),
            (std::vector<std::string>{"info[2]: int 0", "info[1]: float 48000", "info[0]: float 0"}));

  const size_t quiet = h.events().size();
  h.send(info, 0, "set " + fresh_name());
  EXPECT_TRUE(h.logHas("stashinfo~: named buffer~/stash~ does not exist"));
  EXPECT_EQ(h.events().size(), quiet);
}

TEST_F(StashTest, AssistTexts) {
  struct Case {
    const char *box;
    long which, index;
    const char *text;
  };
  const Case cases[] = {
      {"stash~", ASSIST_INLET, 0, "File Operations"},
      {"stash~", ASSIST_OUTLET, 0, "(bang) Buffer Loaded"},
      {"stashgroup~", ASSIST_INLET, 0, "File Operations"},
      {"stashgroup~", ASSIST_OUTLET, 0, "Num of Buffers Loaded"},
      {"stashinfo~", ASSIST_INLET, 0, "Buffer Name / bang"},
      {"stashinfo~", ASSIST_OUTLET, 0, "Length (ms)"},
      {"stashinfo~", ASSIST_OUTLET, 1, "Sample Rate"},
      {"stashinfo~", ASSIST_OUTLET, 2, "Channels"},
      {"stashlookup~ x", ASSIST_INLET, 0, "(signal) Position Input (0-1)"},
      {"stashlookup~ x", ASSIST_OUTLET, 0, "(signal) Output"},
      {"stashlookupmulti~ x", ASSIST_INLET, 0, "(signal) Position Input (0-1)"},
      {"stashlookupmulti~ x", ASSIST_INLET, 1, "(signal) Sample Offset"},
      {"stashlookupmulti~ x", ASSIST_OUTLET, 0, "(signal) Output"},
  };
  for (const Case &c : cases) {
    t_object *x = h.make(c.box);
    // The lookup objects are given "x", which this test binds to nothing, and must still be
    // created.
    ASSERT_NE(x, nullptr) << c.box;
    EXPECT_EQ(assistText(x, c.which, c.index), c.text) << c.box << " " << c.which << " " << c.index;
  }
}

}  // namespace
