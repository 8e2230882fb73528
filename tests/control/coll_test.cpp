// coll's files: what it writes reads back the same, Max's text format is read as Max writes
// it, a coll named after a file starts with its contents, and a malformed file changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.h"

namespace {

using loom::test::Harness;

// Checks how coll stores and shares its entries by sending messages, reading the written file back
// as text and comparing outlet output. Files are made in the harness's temporary directory, and
// outlets are watched before the messages whose output matters. A path that cannot be opened reads
// as an empty string here.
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
  // Entry 2 was stored first but is written after entry 1, and the symbol with a space needs its
  // quotes to read back as one atom.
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
  // The first entry ends in a carriage return and line feed, which must not become part of "seven"
  // or of the next key.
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
  // The first entry is well formed; the missing comma in the second refuses the file.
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

}  // namespace
