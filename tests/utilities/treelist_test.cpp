// treelist: listings of a folder tree made here (files of several types, an empty subfolder,
// symbolic-link loops, depth limits), the type filter and its bound, names that are files or
// too long, relisting, the context of the listing and refused re-entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

using loom::test::assistText;
using loom::test::Harness;

namespace fs = std::filesystem;

namespace {

using Events = std::vector<std::string>;

void touch(const std::string &path) { std::ofstream(path) << "x"; }

// A treelist watched on both outlets, and a folder of its own to list.
struct Lister {
  Harness h;
  t_object *t;
  std::string root;
  explicit Lister(const std::string &box = "treelist") : root(h.tempDir() + "/root") {
    fs::create_directory(root);
    t = h.make(box, "t");
    h.watch(t, 0);
    h.watch(t, 1);
  }
  // The path name as an item message, and the framing messages.
  std::string item(const std::string &sub) const { return "t[0]: " + root + sub; }
  std::string start(const std::string &sub = "") const { return "t[0]: folder start " + root + sub; }
  std::string end(const std::string &sub, int flag) const {
    return "t[0]: folder end " + root + sub + " " + std::to_string(flag);
  }
  std::string empty(const std::string &sub) const { return "t[0]: folder empty " + root + sub; }
  void list(const std::string &folder) { h.send(t, 0, "symbol " + folder); }
};

std::string count(int n) { return "t[1]: int " + std::to_string(n); }

// Two text files and an empty subfolder.
void small_tree(const Lister &l) {
  touch(l.root + "/a.txt");
  touch(l.root + "/b.txt");
  fs::create_directory(l.root + "/empty");
}

TEST(TreeList, ListsFilesAndFoldersFramedWithTheCount) {
  Lister l;
  small_tree(l);
  l.list(l.root);
  EXPECT_EQ(l.h.events(), (Events{l.start(), l.item("/a.txt"), l.item("/b.txt"), l.item("/empty"),
                                  l.empty("/empty"), l.end("", 1), count(3)}));
  EXPECT_TRUE(l.h.log().empty());
}

TEST(TreeList, TypeFilterListsOnlyThoseTypesButEntersEveryFolder) {
  Lister l;
  small_tree(l);
  touch(l.root + "/c.wav");
  touch(l.root + "/d.maxpat");
  touch(l.root + "/e.unknown");
  fs::create_directory(l.root + "/sub");
  touch(l.root + "/sub/f.wav");
  l.h.send(l.t, 0, "types TEXT 5");  // a number is skipped
  l.list(l.root);
  EXPECT_EQ(l.h.events(), (Events{l.start(), l.item("/a.txt"), l.item("/b.txt"), l.empty("/empty"),
                                  l.empty("/sub"), l.end("", 1), count(2)}));
  // Several types, folders among them; a short code is padded with spaces and so matches nothing.
  Lister m("treelist WAVE fold JSO");
  small_tree(m);
  touch(m.root + "/c.wav");
  touch(m.root + "/d.json");
  m.list(m.root);
  EXPECT_EQ(m.h.events(), (Events{m.start(), m.item("/c.wav"), m.item("/empty"), m.empty("/empty"),
                                  m.end("", 1), count(2)}));
  // "types" without arguments lists everything again.
  m.h.send(m.t, 0, "types");
  m.h.send(m.t, 0, "bang");
  EXPECT_EQ(m.h.events().back(), count(5));
}

TEST(TreeList, FolderWithNothingListedEndsWithZero) {
  Lister l("treelist TEXT");
  fs::create_directory(l.root + "/e");
  touch(l.root + "/e.wav");
  l.list(l.root);
  EXPECT_EQ(l.h.events(), (Events{l.start(), l.empty("/e"), l.end("", 0), count(0)}));
  Lister m("treelist TEXT");
  m.list(m.root);
  EXPECT_EQ(m.h.events(), (Events{m.empty(""), count(0)}));
}

TEST(TreeList, DepthLimitCountsTheGivenFolderAsLevelOne) {
  struct Case {
    const char *box;
    std::vector<std::string> items;  // below the root, in order
  };
  const Case cases[] = {
      {"treelist", {"/d1", "/d1/d2", "/d1/d2/d3", "/d1/d2/d3/f.txt"}},
      {"treelist 0", {"/d1", "/d1/d2", "/d1/d2/d3", "/d1/d2/d3/f.txt"}},
      {"treelist 1", {"/d1"}},
      {"treelist 2", {"/d1", "/d1/d2"}},
      {"treelist 3", {"/d1", "/d1/d2", "/d1/d2/d3"}},
      {"treelist 9", {"/d1", "/d1/d2", "/d1/d2/d3", "/d1/d2/d3/f.txt"}},
      {"treelist TEXT 4", {"/d1/d2/d3/f.txt"}},
      {"treelist TEXT 3", {}},
  };
  for (const Case &c : cases) {
    Lister l(c.box);
    fs::create_directories(l.root + "/d1/d2/d3");
    touch(l.root + "/d1/d2/d3/f.txt");
    l.list(l.root);
    Events items;
    for (const std::string &e : l.h.events())
      if (e.find("folder") == std::string::npos && e.rfind("t[0]: ", 0) == 0) items.push_back(e);
    Events want;
    for (const std::string &i : c.items) want.push_back(l.item(i));
    EXPECT_EQ(items, want) << c.box;
    EXPECT_EQ(l.h.events().back(), count(static_cast<int>(c.items.size()))) << c.box;
  }
  // At level 1 a subfolder is an item but is not entered: no frame of its own.
  Lister l("treelist 1");
  small_tree(l);
  l.list(l.root);
  EXPECT_EQ(l.h.events(), (Events{l.start(), l.item("/a.txt"), l.item("/b.txt"), l.item("/empty"),
                                  l.end("", 1), count(3)}));
}

TEST(TreeList, BadCreationArgumentsAreReportedAndSkipped) {
  Lister l("treelist -2");
  EXPECT_EQ(l.h.log(), (Events{"error: treelist: depth limit -2 is below 0; listing without a limit"}));
  fs::create_directories(l.root + "/d1/d2");
  l.list(l.root);
  EXPECT_EQ(l.h.events().back(), count(2));
  // Only the last atom may be a number; one before it is not a type.
  Lister m("treelist TEXT 3 fold");
  EXPECT_EQ(m.h.log(), (Events{"error: treelist: argument 2 is not a file type and is skipped"}));
  fs::create_directories(m.root + "/d1/d2");
  touch(m.root + "/d1/a.txt");
  m.list(m.root);
  EXPECT_EQ(m.h.events().back(), count(3));
}

TEST(TreeList, SymbolicLinkLoopsEndAndEachFolderIsEnteredOnce) {
  for (const char *box : {"treelist", "treelist 0"}) {
    Lister l(box);
    touch(l.root + "/a.txt");
    fs::create_directory_symlink(l.root, l.root + "/loop");
    fs::create_directory(l.root + "/sub");
    touch(l.root + "/sub/b.txt");
    fs::create_directory_symlink("..", l.root + "/sub/up");
    fs::create_directory_symlink(l.root + "/sub", l.root + "/twin");
    l.list(l.root);
    EXPECT_EQ(l.h.events(), (Events{l.start(), l.item("/a.txt"), l.item("/loop"), l.item("/sub"),
                                    l.start("/sub"), l.item("/sub/b.txt"), l.item("/sub/up"),
                                    l.end("/sub", 1), l.item("/twin"), l.end("", 1), count(6)}))
        << box;
    // The next listing starts afresh.
    l.h.send(l.t, 0, "bang");
    EXPECT_EQ(l.h.events().size(), 22u) << box;
    EXPECT_EQ(l.h.events().back(), count(6)) << box;
  }
  // A folder reached first through a link is not entered again under its own name.
  Lister l("treelist TEXT");
  fs::create_directory(l.root + "/real");
  touch(l.root + "/real/c.txt");
  fs::create_directory_symlink(l.root + "/real", l.root + "/alias");
  l.list(l.root);
  EXPECT_EQ(l.h.events(), (Events{l.start(), l.start("/alias"), l.item("/alias/c.txt"), l.end("/alias", 1),
                                  l.end("", 1), count(1)}));
}

TEST(TreeList, NamesThatAreNotFoldersAreReportedWithCountZero) {
  Lister l;
  small_tree(l);
  for (const std::string &name : {l.root + "/a.txt", l.root + "/missing", l.root + "/nowhere/deeper"}) {
    l.h.clearLog();
    l.list(name);
    EXPECT_EQ(l.h.log(), (Events{"error: treelist: " + name + ": not a folder"}));
    EXPECT_EQ(l.h.events().back(), count(0));
  }
  EXPECT_EQ(l.h.events().size(), 3u);
  // A bang after a failed name lists nothing either.
  l.h.send(l.t, 0, "bang");
  EXPECT_EQ(l.h.events(), (Events{count(0), count(0), count(0), count(0)}));
}

TEST(TreeList, NamesAtTheLengthBoundAreListedAndLongerOnesRefused) {
  Lister l;
  // Folders nested until the full name is exactly 2047 characters, the most a name may have.
  std::string deep = l.root;
  while (deep.size() < 2047) deep += "/" + std::string(std::min<size_t>(200, 2047 - deep.size() - 1), 'n');
  ASSERT_EQ(deep.size(), 2047u);
  ASSERT_TRUE(fs::create_directories(deep));
  l.list(deep);
  EXPECT_EQ(l.h.events(), (Events{"t[0]: folder empty " + deep, count(0)}));
  EXPECT_TRUE(l.h.log().empty());
  // A file inside would have a longer name: it is skipped with a line saying so.
  touch(deep + "/f");
  l.h.send(l.t, 0, "bang");
  EXPECT_EQ(l.h.events().back(), count(0));
  EXPECT_TRUE(l.h.logHas("error: treelist: f in " + deep + ": the path name is longer than 2047 characters"));
  l.h.clearLog();
  l.list(deep + "x");
  EXPECT_EQ(l.h.log(),
            (Events{"error: treelist: a folder name of 2048 characters is longer than the 2047 allowed"}));
  EXPECT_EQ(l.h.events().back(), count(0));
}

TEST(TreeList, MoreThan128TypesAreCutTo128) {
  for (int given : {128, 129}) {
    Lister l;
    small_tree(l);
    std::string types = "types";
    for (int i = 1; i < given; ++i) types += " x" + std::to_string(i);
    types += " TEXT";  // the last one given
    l.h.send(l.t, 0, types);
    l.list(l.root);
    EXPECT_EQ(l.h.events().back(), count(given == 128 ? 2 : 0)) << given;
    EXPECT_EQ(l.h.logHas("error: treelist: 129 file types given; the first 128 are kept"), given == 129);
  }
}

TEST(TreeList, RelistsTheFolderAndTakesAnySelectorAsAName) {
  Lister l;
  small_tree(l);
  l.h.send(l.t, 0, l.root);  // the name as a selector, its arguments unused
  EXPECT_EQ(l.h.events().back(), count(3));
  touch(l.root + "/c.txt");
  l.h.send(l.t, 0, "int 7");
  EXPECT_EQ(l.h.events().back(), count(4));
  l.h.send(l.t, 0, "bang");
  EXPECT_EQ(l.h.events().back(), count(4));
  EXPECT_EQ(l.h.events().size(), 7u + 8u + 8u);
  // Without a folder, a bang sends just the count.
  Lister m;
  m.h.send(m.t, 0, "bang");
  EXPECT_EQ(m.h.events(), (Events{count(0)}));
}

TEST(TreeList, ListsOnTheMainContextOnly) {
  Lister l;
  small_tree(l);
  l.h.sched(l.t, 0, "symbol " + l.root);
  EXPECT_TRUE(l.h.events().empty());
  l.h.tick();
  EXPECT_EQ(l.h.events().back(), count(3));
}

TEST(TreeList, RequestsFromItsOwnOutletsDuringAListingAreRefused) {
  Lister l;
  small_tree(l);
  l.h.connect(l.t, 0, l.t, 0);  // every listed name comes back as a new folder name
  l.list(l.root);
  EXPECT_EQ(l.h.events().back(), count(3));
  EXPECT_EQ(l.h.events().size(), 7u);
  EXPECT_TRUE(l.h.logHas("error: treelist: a listing is running; the request is dropped"));
  // The folder given last stays the one a bang lists.
  l.h.clearLog();
  l.h.connect(l.t, 1, l.t, 0);
  l.h.send(l.t, 0, "bang");
  EXPECT_EQ(l.h.events().size(), 14u);
  EXPECT_EQ(l.h.events().back(), count(3));
}

TEST(TreeList, AssistTexts) {
  Harness h;
  t_object *t = h.make("treelist");
  EXPECT_EQ(assistText(t, ASSIST_INLET, 0), "Path Name of Folder to List");
  EXPECT_EQ(assistText(t, ASSIST_OUTLET, 0), "File Name List");
  EXPECT_EQ(assistText(t, ASSIST_OUTLET, 1), "Count of Items Listed");
}

}  // namespace
