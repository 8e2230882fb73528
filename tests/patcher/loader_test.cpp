// Loading patcher files: boxes and cords, #1 arguments, message boxes, subpatchers with
// message and signal ports, unknown classes, and files that are refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "harness.h"
#include "runtime.h"

namespace {

using loom::test::Harness;

// Tests for loading patcher files and for a few built-in boxes, run through a Harness that
// collects every result. A test loads a fixture from kPatches or writes its own file into the
// harness's temporary folder, or makes a single box with make. It then attaches watch (messages,
// as text) or probe (signals, as floats) before driving inlets with send, feed and tick, since
// those vectors fill as the patch runs. Printed lines and errors are read from the log. The seer
// class and its list are shared by the whole process, so tests that use them clear the list first.
const std::string kPatches = LOOM_TEST_PATCHES;

// The temporary stream is destroyed at the end of its statement, so the text is flushed and closed
// before the path is returned and can be loaded at once. An existing file of that name is
// replaced, which the rewriting test relies on.
std::string write_file(const std::string &dir, const std::string &name, const std::string &text) {
  std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// Keeps the order of the log and the "post: " prefix, and drops errors, so a test can compare the
// printed lines exactly even when the load also complained.
std::vector<std::string> posts(const Harness &h) {
  std::vector<std::string> lines;
  for (const std::string &line : h.log())
    if (line.rfind("post: ", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(PatcherLoad, BuildsBoxesAndCordsSubstitutesArgumentsAndSendsLoadbang) {
  Harness h;
  ASSERT_NE(h.load(kPatches + "/messages.maxpat", "foo 7 bar"), nullptr);
  // "#2 x#3, $1 done #4" with arguments foo 7 bar, banged once: #4 has no argument and is 0.
  EXPECT_EQ(posts(h), (std::vector<std::string>{"post: foo: 7 xbar", "post: foo: 0 done 0"}));
}

TEST(PatcherLoad, SubpatcherPortsFollowBoxPositionsLeftToRight) {
  Harness h;
  // The third argument is the name under which events() reports this box, as in "ports[0]".
  t_object *p = h.load(kPatches + "/ports.maxpat", "", "ports");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(loom::rt::inlet_count(p), 3);
  EXPECT_EQ(loom::rt::outlet_count(p), 4);
  // Bound by reference on purpose: the vectors keep growing with each send, and a copy taken here
  // would stay empty.
  const auto &left = h.watch(p, 0);
  const auto &right = h.watch(p, 1);
  h.send(p, 0, "int 1");
  h.send(p, 1, "float 2.5");
  h.send(p, 0, "list 3 4");
  EXPECT_EQ(left, (std::vector<std::string>{"left 1", "left 3"}));
  EXPECT_EQ(right, (std::vector<std::string>{"right 2.5"}));
  // The two vectors above can't show how outputs of different outlets interleave; events() keeps
  // one sequence over all of them.
  EXPECT_EQ(h.events(),
            (std::vector<std::string>{"ports[0]: left 1", "ports[1]: right 2.5", "ports[0]: left 3"}));
}

TEST(PatcherLoad, SignalsPassThroughSubpatcherPortsAndJoinTheChain) {
  Harness h;
  t_object *p = h.load(kPatches + "/ports.maxpat");
  ASSERT_NE(p, nullptr);
  h.feed(p, 2, {1, 2, 3, 4, 5});
  const auto &relayed = h.probe(p, 3);
  const auto &inside = h.probe(p, 2);
  h.dsp(4, 1000);
  h.tick(2);
  // Two ticks of 4 samples ask for 8, but 5 were fed: the first vector is 1 2 3 4, and in the
  // second the last value, 5, is held.
  EXPECT_EQ(relayed, (std::vector<float>{1, 2, 3, 4, 5, 5, 5, 5}));
  // Nothing fed by the test appears here: the constant comes from within the patch.
  EXPECT_EQ(inside, std::vector<float>(8, 0.25f));
}

TEST(PatcherLoad, EmbeddedSubpatchersPassMessagesAndSignalsAtEveryLevel) {
  Harness h;
  t_object *p = h.load(kPatches + "/nested.maxpat");
  ASSERT_NE(p, nullptr);
  const auto &messages = h.watch(p, 0);
  h.send(p, 0, "hello there");
  h.send(p, 0, "bang");
  EXPECT_EQ(messages, (std::vector<std::string>{"got hello", "got 0"}));

  h.feed(p, 1, {0.5f, -0.5f});
  const auto &signal = h.probe(p, 1);
  h.dsp(2, 1000);
  h.tick(2);
  // Again the feed ends early: 2 samples fill the first vector and -0.5 is held through the
  // second.
  EXPECT_EQ(signal, (std::vector<float>{0.5f, -0.5f, -0.5f, -0.5f}));
}

TEST(PatcherLoad, UnknownClassesStayInertWithTheirCordsAndTheRestWorks) {
  Harness h;
  ASSERT_NE(h.load(kPatches + "/unknown.maxpat"), nullptr);
  EXPECT_TRUE(h.logHas("error: loom: no such object: nosuchthing"));
  EXPECT_TRUE(h.logHas("error: loom: no such object: jit.pwindow"));
  EXPECT_FALSE(h.logHas("no cord"));  // the inert boxes kept the inlets and outlets the file gave
  EXPECT_EQ(posts(h), (std::vector<std::string>{"post: unknown: still here"}));
}

// An inert box grows to the ports its cords use, up to a bound; the largest numbers a file can
// hold must not overflow on the way, and the cords they name are refused.
TEST(PatcherLoad, CordNumbersOfAnySizeAreRefusedAndTheRestIsBuilt) {
  Harness h;
  // 2^63 - 1, the largest signed 64-bit integer. A port count worked out as this number plus 1
  // would overflow.
  const std::string huge = "9223372036854775807";
  // The raw string is closed and reopened around the number, which serves once as an outlet and
  // once as an inlet. The third cord is ordinary and comes last, so its bang shows that loading
  // went on after both refusals.
  std::string path = write_file(h.tempDir(), "huge.maxpat",
                                R"({"patcher": {"boxes": [
      {"box": {"id": "g", "maxclass": "newobj", "text": "nosuchthing"}},
      {"box": {"id": "l", "maxclass": "newobj", "text": "loadbang"}},
      {"box": {"id": "p", "maxclass": "newobj", "text": "print huge"}}],
    "lines": [{"patchline": {"source": ["g", )" +
                                    huge + R"(], "destination": ["p", 0]}},
              {"patchline": {"source": ["l", 0], "destination": ["g", )" +
                                    huge + R"(]}},
              {"patchline": {"source": ["l", 0], "destination": ["p", 0]}}]}})");
  ASSERT_NE(h.load(path), nullptr);
  EXPECT_TRUE(h.logHas("no cord from g outlet " + huge + " to p inlet 0"));
  EXPECT_TRUE(h.logHas("no cord from l outlet 0 to g inlet " + huge));
  EXPECT_EQ(posts(h), (std::vector<std::string>{"post: huge: bang"}));
}

TEST(PatcherLoad, CordsFromOneOutletFanOutRightToLeft) {
  Harness h;
  t_object *p = h.load(kPatches + "/fanout.maxpat");
  ASSERT_NE(p, nullptr);
  h.send(p, 0, "bang");
  EXPECT_EQ(posts(h), (std::vector<std::string>{"post: right: go", "post: middle: go", "post: left: go"}));
}

TEST(PatcherLoad, RefusedFilesNameTheFileAndTheReasonAndLeaveNothingBuilt) {
  const std::string box = R"({"box": {"id": "a", "maxclass": "newobj", "text": "print x"}})";
  // The members are plain pointers, so the strings built below must be named variables that
  // outlive the table; c_str() of a temporary would dangle.
  struct Case {
    const char *name, *text, *reason;
  };
  const std::string lineToMissing =
      R"({"patcher": {"boxes": [)" + box +
      R"(], "lines": [{"patchline": {"source": ["a", 0], "destination": ["b", 0]}}]}})";
  const std::string twice = R"({"patcher": {"boxes": [)" + box + "," + box + "]}}";
  // The fault sits one level down, after a sound box a, so the reason must carry the name of the
  // enclosing box s and nothing of the outer patcher may remain.
  const std::string badInner =
      R"({"patcher": {"boxes": [)" + box +
      R"(, {"box": {"id": "s", "maxclass": "newobj", "text": "p in", "patcher": {"boxes": 3}}}]}})";
  const std::vector<Case> cases = {
      {"broken.maxpat", R"({"patcher": {"boxes": [)", "not valid JSON"},
      {"empty.maxpat", "", "not valid JSON"},
      {"nopatcher.maxpat", R"({"boxes": []})", "no \"patcher\" in it"},
      {"array.maxpat", "[1, 2]", "no \"patcher\" in it"},
      {"boxes.maxpat", R"({"patcher": {"boxes": {}}})", "\"boxes\" is not a list"},
      {"noid.maxpat", R"({"patcher": {"boxes": [{"box": {"maxclass": "newobj"}}]}})",
       "a box without an \"id\""},
      {"noclass.maxpat", R"({"patcher": {"boxes": [{"box": {"id": "a"}}]}})", "box a has no \"maxclass\""},
      {"quote.maxpat",
       R"({"patcher": {"boxes": [{"box": {"id": "q", "maxclass": "message", "text": "\"open"}}]}})",
       "box q: unterminated quote"},
      {"twice.maxpat", twice.c_str(), "two boxes with the id a"},
      {"line.maxpat", lineToMissing.c_str(), "a patchline to a missing box b"},
      {"inner.maxpat", badInner.c_str(), "box s: \"boxes\" is not a list"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    // Counted after the harness is made, so that only objects left by the refused load can change
    // the number.
    size_t before = loom::rt::live_objects().size();
    std::string path = write_file(h.tempDir(), c.name, c.text);
    EXPECT_EQ(h.load(path), nullptr);
    EXPECT_TRUE(h.logHas(std::string("error: loom: ") + c.name + ": " + c.reason)) << h.log().back();
    EXPECT_EQ(loom::rt::live_objects().size(), before);
  }
}

TEST(PatcherLoad, TextOfCommentsAndInterfaceBoxesIsNotReadAsAtoms) {
  Harness h;
  // The first text holds a lone quote, which in a message box gets the file refused, as
  // quote.maxpat shows. The second adds a closing backslash and the third is a number instead of a
  // string. The bang printed at the end shows that the whole file was still built.
  std::string path = write_file(h.tempDir(), "typed.maxpat", R"({"patcher": {"boxes": [
      {"box": {"id": "c", "maxclass": "comment", "text": "say \"hi"}},
      {"box": {"id": "t", "maxclass": "textedit", "text": "it's \"open\\", "numoutlets": 4}},
      {"box": {"id": "n", "maxclass": "live.comment", "text": 7}},
      {"box": {"id": "l", "maxclass": "newobj", "text": "loadbang"}},
      {"box": {"id": "p", "maxclass": "newobj", "text": "print typed"}}],
    "lines": [{"patchline": {"source": ["l", 0], "destination": ["p", 0]}}]}})");
  ASSERT_NE(h.load(path), nullptr);
  EXPECT_EQ(posts(h), (std::vector<std::string>{"post: typed: bang"}));
}

TEST(PatcherLoad, MissingFilesAreReported) {
  Harness h;
  EXPECT_EQ(h.load(h.tempDir() + "/absent.maxpat"), nullptr);
  EXPECT_EQ(h.load("absent"), nullptr);
  EXPECT_TRUE(h.logHas("error: loom: no patcher file absent in the search path"));
}

// Found by name, a FIFO without a writer would block the load for ever.
TEST(PatcherLoad, EntriesThatAreNotRegularFilesAreRefused) {
  Harness h;
  // The mode lets the owner read and write, so the refusal must come from the kind of entry, not
  // from its permissions. The load below gives just "pipe", and the name is completed to
  // pipe.maxpat in the search.
  ASSERT_EQ(mkfifo((h.tempDir() + "/pipe.maxpat").c_str(), 0600), 0);
  EXPECT_EQ(h.load("pipe"), nullptr);
  EXPECT_TRUE(h.logHas("error: loom: pipe.maxpat: cannot be opened, or is not a regular file"))
      << h.log().back();
}

// A patch naming a huge file is refused with a message, not read whole.
TEST(PatcherLoad, FilesLongerThan256MegabytesAreRefused) {
  Harness h;
  std::string path = h.tempDir() + "/huge.maxpat";
  // Stretches the one-byte file to 256 * 2^20 + 1 = 268435457 bytes, one past the limit. Nothing
  // is written to the added part, so file systems with sparse files need hardly any disk for it.
  ASSERT_EQ(truncate(write_file(h.tempDir(), "huge.maxpat", "{").c_str(), (off_t{256} << 20) + 1), 0);
  EXPECT_EQ(h.load(path), nullptr);
  EXPECT_TRUE(h.logHas("huge.maxpat: is larger than 256 MB")) << h.log().back();
}

// Records what "#P" named while each instance was made.
struct t_seer {
  // Must stay first: the runtime handles a t_seer through a pointer to its t_object header.
  t_object ob;
  t_object *seen;
};
t_class *seerClass = nullptr;
// In order of creation. The pointers aren't owned, and an entry stays when its object is freed.
std::vector<t_seer *> seers;

// Reads "#P" during construction, because the binding holds only while a patcher's boxes are being
// made.
void *seer_new() {
  auto *x = static_cast<t_seer *>(object_alloc(seerClass));
  x->seen = gensym("#P")->s_thing;
  seers.push_back(x);
  return x;
}

// The class outlives each harness, so the guard makes later calls do nothing, whichever test runs
// first.
void register_seer() {
  if (seerClass) return;
  seerClass = class_new("loomtest.seer", LOOM_METHOD(seer_new), nullptr, sizeof(t_seer), nullptr, 0);
  class_register(CLASS_BOX, seerClass);
}

TEST(PatcherLoad, HashPNamesThePatcherWhoseBoxesAreBeingMade) {
  Harness h;
  register_seer();
  seers.clear();
  t_object *before = gensym("#P")->s_thing;
  const std::string inner =
      R"({"boxes": [{"box": {"id": "s", "maxclass": "newobj", "text": "loomtest.seer"}}]})";
  std::string path = write_file(
      h.tempDir(), "seeing.maxpat",
      R"({"patcher": {"boxes": [{"box": {"id": "s", "maxclass": "newobj", "text": "loomtest.seer"}},
                                   {"box": {"id": "p", "maxclass": "newobj", "text": "p in", "patcher": )" +
          inner + "}}]}}");
  t_object *box = h.load(path);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(seers.size(), 2u);
  long index = 0;
  t_object *outer = static_cast<t_object *>(object_subpatcher(box, &index, nullptr));
  // The second box of the outer patcher, "p in"; this relies on boxes being kept in file order.
  t_object *subBox = jbox_get_object(jbox_get_nextobject(jpatcher_get_firstobject(outer)));
  // The index is passed by address, so it is set back to 0 to ask for the first subpatcher again.
  index = 0;
  t_object *innerPatcher = static_cast<t_object *>(object_subpatcher(subBox, &index, nullptr));
  EXPECT_EQ(seers[0]->seen, outer);
  EXPECT_EQ(seers[1]->seen, innerPatcher);
  // Loading must put back the earlier binding, nested patcher included.
  EXPECT_EQ(gensym("#P")->s_thing, before);

  // A box made outside any file sees the harness's top patcher.
  t_object *made = h.make("loomtest.seer");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(seers.back()->seen, h.top());
}

// One plan serves every load of a file: each load substitutes its own arguments and its own
// instance for "---" (in any box, not only one that also names #0), and a file rewritten with
// text of the same length is read again, not built from the plan of its old text.
TEST(PatcherLoad, LoadsShareAPlanButSubstituteTheirOwnAndSeeAFileRewritten) {
  Harness h;
  // "print old" and "print new" have equal length, so the file's size doesn't reveal the change.
  auto patch = [&](const std::string &printer) {
    return write_file(h.tempDir(), "shared.maxpat",
                      R"({"patcher": {"boxes": [
      {"box": {"id": "lb", "maxclass": "newobj", "text": "loadbang"}},
      {"box": {"id": "m", "maxclass": "message", "text": "#1 ---name"}},
      {"box": {"id": "p", "maxclass": "newobj", "text": ")" +
                          printer + R"("}}],
     "lines": [{"patchline": {"source": ["lb", 0], "destination": ["m", 0]}},
               {"patchline": {"source": ["m", 0], "destination": ["p", 0]}}]}})");
  };
  std::string path = patch("print old");
  ASSERT_NE(h.load(path, "first"), nullptr);
  ASSERT_NE(h.load(path, "second"), nullptr);
  patch("print new");
  ASSERT_NE(h.load(path, "third"), nullptr);
  std::vector<std::string> lines = posts(h);
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::string> instances;
  const std::vector<std::string> expected = {"post: old: first ", "post: old: second ", "post: new: third "};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
    // What follows the 17 characters of "post: old: first " is the text put in place of "---name",
    // which must differ from load to load.
    std::string named = lines[i].substr(expected[i].size());
    EXPECT_EQ(named.find("---"), std::string::npos) << named;
    instances.push_back(named);
  }
  EXPECT_NE(instances[0], instances[1]);
  EXPECT_NE(instances[1], instances[2]);
}

// An embedding program may load on two threads at once: the loads share one plan, and each
// box is made while "#P" names its own patcher.
TEST(PatcherLoad, OnePlanLoadsOnTwoThreadsAtOnce) {
  Harness h;
  register_seer();
  seers.clear();
  std::string boxes;
  // Odd numbers give 20 seers per load. With the one in the subpatcher that makes 21, so two loads
  // make 42.
  for (int i = 0; i < 40; ++i)
    boxes += R"({"box": {"id": "b)" + std::to_string(i) + R"(", "maxclass": "newobj", "text": ")" +
             (i % 2 ? "loomtest.seer" : "+ #1") + "\"}},";
  boxes += R"({"box": {"id": "p", "maxclass": "newobj", "text": "p inner", "patcher": {"boxes": [
      {"box": {"id": "s", "maxclass": "newobj", "text": "loomtest.seer"}}]}}})";
  std::string file = write_file(h.tempDir(), "twice.maxpat", R"({"patcher": {"boxes": [)" + boxes + "]}}");
  char name[MAX_FILENAME_CHARS];
  short path = 0;
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
  t_object *loaded[2] = {nullptr, nullptr};
  // Each thread writes its own slot of loaded, read only after both joins. The atom lives on the
  // thread's stack until intload returns.
  auto load = [&](int k) {
    t_atom arg;
    atom_setlong(&arg, k);
    loaded[k] = static_cast<t_object *>(intload(name, path, nullptr, 1, &arg, 1));
  };
  std::thread one(load, 0), two(load, 1);
  one.join();
  two.join();
  ASSERT_NE(loaded[0], nullptr);
  ASSERT_NE(loaded[1], nullptr);
  ASSERT_EQ(seers.size(), 42u);
  size_t seenOuter[2] = {0, 0};
  for (t_seer *s : seers)
    for (int k = 0; k < 2; ++k) seenOuter[k] += s->seen == loaded[k];
  EXPECT_EQ(seenOuter[0], 20u);  // the other one of each load sees its subpatcher
  EXPECT_EQ(seenOuter[1], 20u);
  // Freed last, since the count above reads the seers inside these patchers.
  for (t_object *p : loaded) object_free(p);
}

TEST(MessageBox, SendsItsMessagesWithDollarArgumentsAndTakesSet) {
  Harness h;
  // Commas split the text into three messages. With 3 4.5, the first starts with a number and goes
  // out as a list, the lone $2 as a float, and sym$1 joins into the selector sym3.
  t_object *m = h.make("message $1 and $2, $2, sym$1", "m");
  ASSERT_NE(m, nullptr);
  const auto &out = h.watch(m, 0);
  h.send(m, 0, "list 3 4.5");
  EXPECT_EQ(out, (std::vector<std::string>{"list 3 and 4.5", "float 4.5", "sym3"}));
  h.send(m, 0, "hello 1");  // the selector of another message counts as $1
  EXPECT_EQ(std::vector<std::string>(out.begin() + 3, out.end()),
            (std::vector<std::string>{"hello and 1", "int 1", "symhello"}));
  h.send(m, 0, "set foo 2, bang");
  EXPECT_EQ(out.size(), 6u);  // "set" sends nothing
  h.send(m, 0, "bang");
  EXPECT_EQ(std::vector<std::string>(out.begin() + 6, out.end()),
            (std::vector<std::string>{"foo 2", "bang"}));
  // A bare "set" empties the box.
  h.send(m, 0, "set");
  h.send(m, 0, "bang");
  EXPECT_EQ(out.size(), 8u);  // an empty box sends nothing
}

TEST(MessageBox, TheRightInletReplacesTheContentsWithoutSending) {
  Harness h;
  t_object *m = h.make("message old", "m");
  ASSERT_NE(m, nullptr);
  const auto &out = h.watch(m, 0);
  // Even "set x" and "bang" are stored as contents here, though the left inlet obeys them as
  // commands.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"list 1 2.5", "list 1 2.5"}, {"int 7", "int 7"}, {"float 0.5", "float 0.5"},
      {"foo bar 3", "foo bar 3"},   {"set x", "set x"}, {"bang", "bang"}};
  for (const auto &[message, sent] : cases) {
    SCOPED_TRACE(message);
    const size_t before = out.size();
    h.send(m, 1, message);
    EXPECT_EQ(out.size(), before);
    h.send(m, 0, "bang");
    ASSERT_EQ(out.size(), before + 1);
    EXPECT_EQ(out.back(), sent);
  }
}

TEST(BuiltinObjects, PrintShowsMessagesAsTheMaxWindowDoes) {
  Harness h;
  t_object *p = h.make("print foo");
  t_object *anon = h.make("print");
  ASSERT_NE(p, nullptr);
  h.send(p, 0, "list 1 2.5 bar");
  h.send(p, 0, "int 5");
  h.send(p, 0, "float 0.1");
  h.send(p, 0, "bang");
  h.send(p, 0, "symbol x");
  h.send(p, 0, "foo 1 2");
  h.send(anon, 0, "int 1");
  // The selector is dropped for list, int and float but kept for others, "symbol" included.
  // Without an argument the label is "print".
  EXPECT_EQ(posts(h), (std::vector<std::string>{"post: foo: 1 2.5 bar", "post: foo: 5", "post: foo: 0.1",
                                                "post: foo: bang", "post: foo: symbol x",
                                                "post: foo: foo 1 2", "post: print: 1"}));
}

TEST(BuiltinObjects, MetroBangsAtOnceThenEveryIntervalUntilStopped) {
  Harness h;
  t_object *m = h.make("metro 10");
  ASSERT_NE(m, nullptr);
  const auto &out = h.watch(m, 0);
  double start = h.now();
  h.send(m, 0, "bang");
  EXPECT_EQ(out.size(), 1u);
  h.wait(25);
  EXPECT_EQ(out.size(), 3u);  // at 10 and 20
  // A new interval leaves the pending tick alone and counts from the one after it.
  h.send(m, 1, "float 2");
  h.wait(5);  // the tick due at 30 comes, then every 2 ms: 30, 32, 34
  EXPECT_EQ(out.size(), 4u);
  h.wait(4);
  EXPECT_EQ(out.size(), 6u);
  h.send(m, 0, "int 0");
  h.wait(20);
  EXPECT_EQ(out.size(), 6u);
  h.send(m, 0, "int 1");
  h.send(m, 0, "stop");
  h.wait(20);
  // The seventh bang is the immediate one of "int 1"; "stop" cancels the tick due 10 ms later.
  EXPECT_EQ(out.size(), 7u);
  // 25 + 5 + 4 + 20 + 20 = 74: time moves only by the waits.
  EXPECT_DOUBLE_EQ(h.now() - start, 74);
}

TEST(BuiltinObjects, LoadbangAlsoBangsOnBang) {
  Harness h;
  t_object *l = h.make("loadbang");
  const auto &out = h.watch(l, 0);
  h.send(l, 0, "bang");
  EXPECT_EQ(out, (std::vector<std::string>{"bang"}));
}

}  // namespace
