// coll's files (its messages are cases of tests/scripts/control_storage.loom): what it writes
// reads back atom for atom and in its order, Max's text format is read as Max writes it, a coll named after a
// file starts with its contents, a malformed file, a folder or a FIFO changes nothing, and writeagain goes
// back to the file found on the search path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "patcher/path_internal.h"

namespace {

using loom::test::Harness;
using Lines = std::vector<std::string>;

// A file that cannot be opened gives an empty string, so the comparisons below fail with a plain
// mismatch.
std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Coll, WritesMaxTextAndReadsItBack) {
  Harness h;
  t_object *c = h.make("coll");
  h.send(c, 0, "list 2 two 2.5");
  h.send(c, 0, "list 1 440");
  h.send(c, 0, "store name \"with space\" 3");
  std::string file = h.tempDir() + "/notes.txt";
  h.send(c, 0, "write " + file);
  // Stored as 2, 1, name but expected with 1 ahead of 2. The quotes keep "with space" one atom
  // when the line is read again.
  EXPECT_EQ(read_text(file), "1, 440;\n2, two 2.5;\nname, \"with space\" 3;\n");

  t_object *d = h.make("coll");
  // The harness hands back references that go on filling, so one watch taken before the messages
  // serves the checks after them.
  const auto &out = h.watch(d, 0);
  const auto &done = h.watch(d, 3);
  h.send(d, 0, "read " + file);
  EXPECT_EQ(done.size(), 1u);
  h.send(d, 0, "dump");
  EXPECT_EQ(out, (std::vector<std::string>{"int 440", "two 2.5", "with space 3"}));
}

TEST(Coll, NamedCollsShareEntriesAndStartFromTheirFile) {
  Harness h;
  // The unnamed stream closes at the end of the statement, so the text is on disk before a coll
  // looks for it. One line ends in CR LF and the other in LF; the CR must not become part of an
  // entry.
  std::ofstream(h.tempDir() + "/shared.txt") << "7, seven;\r\nfoo, 1 2;\n";
  t_object *a = h.make("coll " + h.tempDir() + "/shared.txt");
  t_object *b = h.make("coll " + h.tempDir() + "/shared.txt");
  const auto &out = h.watch(b, 0);
  h.send(b, 0, "int 7");
  // Stored through a and asked for through b, which answers only if both hold the same entries.
  h.send(a, 0, "list 8 eight");
  h.send(b, 0, "int 8");
  h.send(b, 0, "foo");
  EXPECT_EQ(out, (std::vector<std::string>{"seven", "eight", "list 1 2"}));
}

TEST(Coll, AMalformedFileIsRefusedAndKeepsTheEntries) {
  Harness h;
  std::string file = h.tempDir() + "/bad.txt";
  // The first entry is well formed and the second lacks the comma after its key, so the error
  // turns up after one entry has already been parsed.
  std::ofstream(file) << "1, one;\n2 two;\n";
  t_object *c = h.make("coll");
  const auto &out = h.watch(c, 0);
  h.send(c, 0, "list 5 kept");
  h.send(c, 0, "read " + file);
  EXPECT_TRUE(h.logHas("coll: " + file + ": an entry without \"key,\""));
  h.send(c, 0, "int 5");
  EXPECT_EQ(out, (std::vector<std::string>{"kept"}));
  h.send(c, 0, "read " + h.tempDir() + "/absent.txt");
  EXPECT_TRUE(h.logHas("cannot be opened"));
  // A number past a float's range would come in as an infinity, which no message may hold.
  std::ofstream(file) << "1, one;\n2, 1e999 two;\n";
  h.send(c, 0, "read " + file);
  // Separators count as elements, from 1: "1" "," "one" ";" "2" "," and then 1e999 as the seventh.
  EXPECT_TRUE(h.logHas("coll: " + file + ": a number out of range at element 7")) << h.log().back();
  h.send(c, 0, "int 5");
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "kept"}));
  // So is an entry a patch saved with one (a float of 1e300 in its JSON), leaving the others.
  t_object *saved = h.make("coll @coll_data 1 2 1e999 x 2 1 two");
  // The saved data runs key, count, atoms: key 1 has the 2 atoms 1e999 and x, key 2 has the 1 atom
  // two. Dropping entry 1 must skip both its atoms, or the rest would be read out of step.
  const auto &savedOut = h.watch(saved, 0);
  EXPECT_TRUE(h.logHas("coll: the saved entry 1 holds an infinity or NaN and is left out")) << h.log().back();
  h.send(saved, 0, "dump");
  EXPECT_EQ(savedOut, (std::vector<std::string>{"two"}));
}

TEST(Coll, FilesReadBackAtomForAtom) {
  Harness h;
  t_object *c = h.make("coll", "c");
  const auto &out = h.watch(c, 0);
  const std::string file = h.tempDir() + "/every atom.txt";
  h.send(c, 0, R"(store 1 2. -0.5 7 foo 1e-07 16777216.)");
  // These are symbols that would change if written bare: "12" and "1e5" would return as numbers,
  // the comma as a separator, and the empty one would vanish.
  h.send(c, 0, R"(store 2 "12" "two words" "q\"uote" "back\\slash" "," "" "1e5" "-")");
  h.send(c, 0, R"(store "12" a symbol key that reads as a number)");
  h.send(c, 0, R"(nstore 3 three 3.25)");
  h.send(c, 0, R"(store "key with spaces" x)");
  // Every element of every entry, typed: "float 2" and "int 2" differ where "list 2" would not.
  auto every_element = [&] {
    // The watched list also holds the output of earlier messages and dumps, so each call returns
    // what was added since its own start.
    const size_t from = out.size();
    for (const char *probe : {"nth 1 ", "nth 2 ", R"(nth "12" )", "nth three ", R"(nth "key with spaces" )"})
      for (int i = 1; i <= 8; ++i) h.send(c, 0, probe + std::to_string(i));
    return Lines(out.begin() + long(from), out.end());
  };
  // The order a sort left is the file's order, and comes back with it.
  h.send(c, 0, "sort 1 -1");
  // Watched for the sake of events(), which puts the outlets in one sequence; number keys leave by
  // outlet 1 and symbol keys by outlet 2, and separate lists would lose the order between them.
  h.watch(c, 1);
  h.watch(c, 2);
  auto keys_in_order = [&] {
    const size_t from = h.events().size();
    h.send(c, 0, "dump");
    Lines keys;
    for (size_t i = from; i < h.events().size(); ++i)
      if (h.events()[i].rfind("c[1]", 0) == 0 || h.events()[i].rfind("c[2]", 0) == 0)
        keys.push_back(h.events()[i]);
    return keys;
  };
  // Symbols come first and each kind falls. This is neither the order of storing (1, 2, "12", 3,
  // "key with spaces") nor its reverse, so a file that lost the sort would show.
  const Lines order = {"c[2]: symbol key with spaces", "c[2]: symbol 12", "c[1]: int 3", "c[1]: int 2",
                       "c[1]: int 1"};
  EXPECT_EQ(keys_in_order(), order);
  const Lines before = every_element();
  h.send(c, 0, "write \"" + file + "\"");
  // Without the clear, a read that did nothing would pass, as the old entries would still answer.
  h.send(c, 0, "clear");
  h.send(c, 0, "read \"" + file + "\"");
  EXPECT_EQ(every_element(), before);
  EXPECT_EQ(keys_in_order(), order);
  // 6 + 8 + 8 + 1 + 1 atoms in the five entries; asking for an element past the end of an entry
  // adds nothing. The count also keeps two empty lists from comparing equal.
  EXPECT_EQ(before.size(), 24u);
  const std::string text = read_text(file);
  EXPECT_NE(text.find("1, 2. -0.5 7 foo"), std::string::npos) << text;
  // A lone "-" is written bare because it cannot be taken for a number, while "1e5" keeps its
  // quotes.
  EXPECT_NE(text.find(R"(2, "12" "two words" "q\"uote" "back\\slash" "," "" "1e5" -;)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("3 three, 3.25;"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("12", a symbol)"), std::string::npos) << text;
}

TEST(Coll, AMessageHoldingASemicolonIsNotWrittenAsAFileThatCannotBeRead) {
  Harness h;
  t_object *c = h.make("coll");
  const auto &done = h.watch(c, 3);
  const std::string file = h.tempDir() + "/semicolon.txt";
  h.send(c, 0, R"(store 1 a ";" b)");
  h.send(c, 0, "write " + file);
  EXPECT_TRUE(h.logHas("the entry 1 holds a \";\""));
  // The refusal must come before the file is created, and the outlet that reports a finished write
  // stays silent.
  EXPECT_FALSE(std::ifstream(file).good());
  EXPECT_TRUE(done.empty());
}

// Writing goes through a link to the file it names, keeps the file's permissions, never follows
// a link planted under a name beside it, and leaves a folder of the name alone.
TEST(Coll, WritingReplacesTheFileALinkNamesAndNothingElse) {
  Harness h;
  t_object *c = h.make("coll");
  const auto &done = h.watch(c, 3);
  h.send(c, 0, "list 1 new");
  const std::string dir = h.tempDir(), target = dir + "/target.txt", link = dir + "/link.txt";
  std::ofstream(target) << "1, old;\n";
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // The link's text is relative, so it has to be resolved from the link's own folder and not from
  // the current one.
  ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
  const std::string precious = dir + "/precious";
  std::ofstream(precious) << "keep";
  for (const char *planted : {"/plain.txt.writing", "/.plain.txt.writing"})
    ASSERT_EQ(symlink(precious.c_str(), (dir + planted).c_str()), 0);
  h.send(c, 0, "write " + link);
  h.send(c, 0, "write " + dir + "/plain.txt");
  EXPECT_EQ(done.size(), 2u);
  struct stat st;
  // lstat looks at the link itself; the stat further down follows it to the target, whose mode
  // must still be 0640.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(read_text(target), "1, new;\n");
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(read_text(precious), "keep");
  EXPECT_EQ(read_text(dir + "/plain.txt"), "1, new;\n");
  ASSERT_EQ(lstat((dir + "/plain.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  const std::string folder = dir + "/folder.txt";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  h.clearLog();
  h.send(c, 0, "write " + folder);
  EXPECT_TRUE(h.logHas(folder + ": cannot be written: it is a folder")) << h.log().back();
  EXPECT_EQ(done.size(), 2u);
  const std::string dangling = dir + "/dangling.txt";
  ASSERT_EQ(symlink("nowhere/x.txt", dangling.c_str()), 0);
  h.clearLog();
  h.send(c, 0, "write " + dangling);
  EXPECT_TRUE(h.logHas(dangling + ": cannot be written: it is a link to nothing")) << h.log().back();
  ASSERT_EQ(lstat(dangling.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(done.size(), 2u);
  // Hidden names are counted too: target.txt, link.txt, precious, the two planted links,
  // plain.txt, folder.txt and dangling.txt make 8.
  const auto names = std::distance(std::filesystem::directory_iterator(dir), {});
  EXPECT_EQ(names, 8) << "a file was left beside the ones written";
}

// A file past 256 MB (sparse here, so it costs no disk) is refused before it is read.
TEST(Coll, FoldersFifosAndHugeFilesAreRefusedKeepingTheEntries) {
  Harness h;
  t_object *c = h.make("coll", "c");
  const auto &out = h.watch(c, 0);
  const auto &done = h.watch(c, 3);
  h.send(c, 0, "list 1 keep");
  const std::string fifo = h.tempDir() + "/fifo", huge = h.tempDir() + "/huge.txt";
  // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(huge).close();
  // One byte past the limit: 256 x 2^20 + 1 = 268435457.
  ASSERT_EQ(truncate(huge.c_str(), (off_t(256) << 20) + 1), 0);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {h.tempDir(), "not a regular file"}, {fifo, "not a regular file"}, {huge, "is larger than 256 MB"}};
  for (const auto &[name, why] : refused) {
    h.clearLog();
    h.send(c, 0, "read \"" + name + "\"");
    EXPECT_EQ(h.log().size(), 1u) << name;
    EXPECT_TRUE(h.logHas(why)) << name;
    h.send(c, 0, "1");
    EXPECT_EQ(out.back(), "keep") << name;
  }
  EXPECT_TRUE(done.empty());
  h.clearLog();
  h.make("coll \"" + fifo + "\"");
  EXPECT_TRUE(h.logHas(fifo + ": cannot be opened, or is not a regular file"));
  h.make("coll no-file-of-this-name");
  // The one line is the FIFO's from just above; the second coll must add none.
  EXPECT_EQ(h.log().size(), 1u) << "a coll named after no file says nothing";
}

TEST(Coll, WriteagainWritesBackToTheFileFoundOnTheSearchPath) {
  Harness h;
  const std::string folder = h.tempDir() + "/found", name = "coll-writeagain-target.txt";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::ofstream(folder + "/" + name) << "1, old;\n";
  // The search path is set without going through the harness, so the folder is taken off again by
  // hand, before the checks.
  loom::rt::search_path_add(folder, loom::rt::SearchRole::UserFolder);
  t_object *c = h.make("coll", "c");
  // Sent before any file is known; it must just log the message checked at the end and leave the
  // coll usable.
  h.send(c, 0, "readagain");
  h.send(c, 0, "read " + name);
  h.send(c, 0, "list 2 new");
  h.send(c, 0, "writeagain");
  loom::rt::search_path_remove(folder);
  EXPECT_EQ(read_text(folder + "/" + name), "1, old;\n2, new;\n");
  EXPECT_FALSE(std::ifstream(name).good()) << "writeagain made a new file in the current folder";
  EXPECT_TRUE(h.logHas("readagain: no file read or written yet"));
}

}  // namespace
