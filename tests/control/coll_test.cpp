// coll: its messages as tables of cases, and its files: what it writes reads back atom for
// atom, Max's text format is read as Max writes it, a coll named after a file starts with its
// contents, a malformed file, a folder or a FIFO changes nothing, and writeagain goes back to
// the file found on the search path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "harness.h"
#include "message_cases.h"
#include "patcher/path_internal.h"

namespace {

using loom::test::check_message_cases;
using loom::test::Harness;
using loom::test::Lines;
using loom::test::run_messages;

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
  EXPECT_EQ(read_text(file), "1, 440;\n2, two 2.5;\nname, \"with space\" 3;\n");

  t_object *d = h.make("coll");
  const auto &out = h.watch(d, 0);
  const auto &done = h.watch(d, 3);
  h.send(d, 0, "read " + file);
  EXPECT_EQ(done.size(), 1u);
  h.send(d, 0, "dump");
  EXPECT_EQ(out, (std::vector<std::string>{"int 440", "two 2.5", "with space 3"}));
}

TEST(Coll, NamedCollsShareEntriesAndStartFromTheirFile) {
  Harness h;
  std::ofstream(h.tempDir() + "/shared.txt") << "7, seven;\r\nfoo, 1 2;\n";
  t_object *a = h.make("coll " + h.tempDir() + "/shared.txt");
  t_object *b = h.make("coll " + h.tempDir() + "/shared.txt");
  const auto &out = h.watch(b, 0);
  h.send(b, 0, "int 7");
  h.send(a, 0, "list 8 eight");
  h.send(b, 0, "int 8");
  h.send(b, 0, "foo");
  EXPECT_EQ(out, (std::vector<std::string>{"seven", "eight", "list 1 2"}));
}

TEST(Coll, AMalformedFileIsRefusedAndKeepsTheEntries) {
  Harness h;
  std::string file = h.tempDir() + "/bad.txt";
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
}

TEST(Coll, OrderKeysAndElements) {
  check_message_cases(
      "coll",
      {
          {"sort by the second element, highest first, then number the new order",
           {"list 3 c 1", "list 1 a 5", "list 2 b 3.5", "sort 1 1", "renumber 10", "dump"},
           {"c[1]: int 10", "c[0]: a 5", "c[1]: int 11", "c[0]: b 3.5", "c[1]: int 12", "c[0]: c 1",
            "c[3]: bang"}},
          {"sort by the keys both ways, symbols after numbers",
           {"store foo z", "list 2 b", "list 1 a", "sort 1 -1", "dump", "sort", "dump"},
           {"c[2]: symbol foo", "c[0]: z", "c[1]: int 2", "c[0]: b", "c[1]: int 1", "c[0]: a", "c[3]: bang",
            "c[1]: int 1", "c[0]: a", "c[1]: int 2", "c[0]: b", "c[2]: symbol foo", "c[0]: z", "c[3]: bang"}},
          {"entries without the sorted element go last",
           {"list 1 a", "list 2 b 7", "list 3 c 4", "sort -1 1", "dump"},
           {"c[1]: int 3", "c[0]: c 4", "c[1]: int 2", "c[0]: b 7", "c[1]: int 1", "c[0]: a", "c[3]: bang"}},
          {"second keys find their entry until renamed or dropped",
           {"nstore 7 seven x 2", "seven", "assoc bee 7", "bee", "seven", "subsym bea bee", "bea",
            "deassoc bea 7", "bea", "7"},
           {"c[0]: x 2", "c[0]: x 2", "c[0]: x 2", "c[0]: x 2"},
           "no entry seven"},
          {"merge appends, sub replaces one element, nth sends one",
           {"list 1 a b", "merge 1 c", "sub 1 2 99", "1", "nth 1 3", "merge 5 new", "5"},
           {"c[0]: a 99 c", "c[0]: symbol c", "c[0]: new"}},
          {"nsub replaces one element and gives the entry a second key",
           {"list 4 a b", "nsub 4 four 2 z", "four", "store sym x", "nsub 4 sym 1 y", "4"},
           {"c[0]: a z", "c[0]: a z"},
           "nsub: sym is already a key of its own"},
          {"insert moves every number above; insert2 only those up to the first free number",
           {"list 1 a", "list 2 b", "list 4 d", "insert 1 x", "insert2 1 y", "dump"},
           {"c[1]: int 1", "c[0]: y", "c[1]: int 2", "c[0]: x", "c[1]: int 3", "c[0]: a", "c[1]: int 4",
            "c[0]: b", "c[1]: int 5", "c[0]: d", "c[3]: bang"}},
          {"insert2 into a free number moves nothing",
           {"list 1 a", "list 3 c", "insert2 2 b", "dump"},
           {"c[1]: int 1", "c[0]: a", "c[1]: int 2", "c[0]: b", "c[1]: int 3", "c[0]: c", "c[3]: bang"}},
          {"swap exchanges numbers, separate opens a gap, swap with one side empty moves",
           {"list 1 a", "list 2 b", "list 4 d", "swap 1 2", "separate 2", "swap 5 9", "dump"},
           {"c[1]: int 1", "c[0]: b", "c[1]: int 3", "c[0]: a", "c[1]: int 9", "c[0]: d", "c[3]: bang"}},
          {"min and max of one element, as the int or float it is",
           {"list 1 a 5", "list 2 b 3.5", "list 3 c -1", "list 4 d", "list 5 9.5 x", "max 2", "min 2", "max"},
           {"c[0]: int 5", "c[0]: int -1", "c[0]: float 9.5"}},
          {"bang walks the entries as next does",
           {"list 1 a", "list 2 b", "bang", "bang", "bang"},
           {"c[1]: int 1", "c[0]: a", "c[1]: int 2", "c[0]: b", "c[1]: int 1", "c[0]: a"}},
      });
}

// Each refused message leaves the entries as the final dump shows them.
TEST(Coll, RefusedMessagesChangeNothing) {
  const Lines dump = {"c[1]: int 1", "c[0]: a b", "c[1]: int 2147483647", "c[0]: top", "c[3]: bang"};
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"sub 1 5 x", "sub: no element 5 in an entry of 2"},
      {"sub 9 1 x", "sub: no entry 9"},
      {"nth 9 1", "nth: no entry 9"},
      {"assoc foo 9", "assoc: no entry 9"},
      {"store 3 x 1e999", "store: NaN or infinity refused"},
      {"list 1e999 x", "list: NaN or infinity refused"},
      {"renumber 2147483647", "renumber: 2 entries from 2147483647 pass the largest key"},
      {"separate 1", "separate: the entry at 2147483647 has no key above it"},
      {"refer no-such-coll", "refer: no coll named no-such-coll"},
      {"min 3", "min: no number at element 3"},
      {"read \"\"", "read needs a file name"},
      {"readagain", "readagain: no file read or written yet"},
  };
  for (const auto &[message, logged] : refused) {
    Harness h;
    EXPECT_EQ(run_messages(h, "coll", {"list 1 a b", "store 2147483647 top", message, "dump"}), dump)
        << message;
    EXPECT_TRUE(h.logHas(logged)) << message << ": the log lacks " << logged;
  }
}

TEST(Coll, FilesReadBackAtomForAtom) {
  Harness h;
  t_object *c = h.make("coll", "c");
  const auto &out = h.watch(c, 0);
  const std::string file = h.tempDir() + "/every atom.txt";
  h.send(c, 0, R"(store 1 2. -0.5 7 foo 1e-07 16777216.)");
  h.send(c, 0, R"(store 2 "12" "two words" "q\"uote" "back\\slash" "," "" "1e5" "-")");
  h.send(c, 0, R"(store "12" a symbol key that reads as a number)");
  h.send(c, 0, R"(nstore 3 three 3.25)");
  h.send(c, 0, R"(store "key with spaces" x)");
  // Every element of every entry, typed: "float 2" and "int 2" differ where "list 2" would not.
  auto every_element = [&] {
    const size_t from = out.size();
    for (const char *probe : {"nth 1 ", "nth 2 ", R"(nth "12" )", "nth three ", R"(nth "key with spaces" )"})
      for (int i = 1; i <= 8; ++i) h.send(c, 0, probe + std::to_string(i));
    return Lines(out.begin() + long(from), out.end());
  };
  // The order a sort left is the file's order, and comes back with it.
  h.send(c, 0, "sort 1 -1");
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
  const Lines order = {"c[2]: symbol key with spaces", "c[2]: symbol 12", "c[1]: int 3", "c[1]: int 2",
                       "c[1]: int 1"};
  EXPECT_EQ(keys_in_order(), order);
  const Lines before = every_element();
  h.send(c, 0, "write \"" + file + "\"");
  h.send(c, 0, "clear");
  h.send(c, 0, "read \"" + file + "\"");
  EXPECT_EQ(every_element(), before);
  EXPECT_EQ(keys_in_order(), order);
  EXPECT_EQ(before.size(), 24u);
  const std::string text = read_text(file);
  EXPECT_NE(text.find("1, 2. -0.5 7 foo"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(2, "12" "two words" "q\"uote" "back\\slash" "," "" "1e5" -;)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("3 three, 3.25;"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("12", a symbol)"), std::string::npos) << text;
}

// A file past 256 MB (sparse here, so it costs no disk) is refused before it is read.
TEST(Coll, FoldersFifosAndHugeFilesAreRefusedKeepingTheEntries) {
  Harness h;
  t_object *c = h.make("coll", "c");
  const auto &out = h.watch(c, 0);
  const auto &done = h.watch(c, 3);
  h.send(c, 0, "list 1 keep");
  const std::string fifo = h.tempDir() + "/fifo", huge = h.tempDir() + "/huge.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(huge).close();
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
}

TEST(Coll, WriteagainWritesBackToTheFileFoundOnTheSearchPath) {
  Harness h;
  const std::string folder = h.tempDir() + "/found", name = "coll-writeagain-target.txt";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::ofstream(folder + "/" + name) << "1, old;\n";
  loom::rt::search_path_add(folder, loom::rt::SearchRole::UserFolder);
  t_object *c = h.make("coll", "c");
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
