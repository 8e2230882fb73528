// The path calls: file lookup with types and extensions, the search path order, path names
// both ways, folder listings in name order, and names too long for the callers' buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "patcher/path_internal.h"

namespace {

using loom::test::Harness;

// The type codes the lookups are expected to report: .maxpat and .json both give JSON, .aiff and
// .AIF both give AIFF, and a directory gives fold. An extension without a known type gives 0.
const t_fourcc kJSON = FOUR_CHAR_CODE("JSON"), kTEXT = FOUR_CHAR_CODE("TEXT"), kWAVE = FOUR_CHAR_CODE("WAVE"),
               kAIFF = FOUR_CHAR_CODE("AIFF"), kFold = FOUR_CHAR_CODE("fold");

// The parent folder must exist already: a stream that cannot open reports nothing here, and the
// failure shows only in a later lookup.
void touch(const std::string &path) { std::ofstream(path) << "x"; }

// A result of 0 means found. The folder stays empty when the lookup fails or its path id has no
// name, so comparing the folder alone also catches a failed lookup.
struct Found {
  short result;
  std::string name, folder;
  t_fourcc type;
};

// The lookup rewrites the name in place, so the wanted name goes into a writable buffer first.
// std::string::copy adds no terminating zero; the zeroed array and the byte held back supply it,
// and a longer name is cut.
Found locate(const std::string &wanted, std::vector<t_fourcc> types) {
  char name[MAX_FILENAME_CHARS] = {};
  wanted.copy(name, sizeof name - 1);
  short path = 0;
  t_fourcc type = 0;
  // Braced initialisers run from left to right, so the call fills the name, path and type before
  // they are copied into the later fields. Moving the result field behind them would copy the
  // values from before the call.
  Found f{locatefile_extended(name, &path, &type, types.data(), static_cast<short>(types.size())), name, "",
          type};
  char folder[MAX_PATH_CHARS];
  // An empty file name asks for the folder alone.
  if (f.result == 0 && path_topathname(path, "", folder) == 0) f.folder = folder;
  return f;
}

// Nothing here adds the temporary folder to the search path, so these lookups rely on the harness
// having done it. An empty type list accepts anything, even a file of type 0 such as "plain"; a
// list that lacks the file's type makes the lookup fail.
TEST(Locatefile, FindsNamesWithAndWithoutExtensionsByAcceptedType) {
  Harness h;
  const std::string dir = h.tempDir();
  // "voice" exists with two extensions of the same type, so the bare name shows which one wins:
  // .maxpat comes before .json.
  for (const char *f :
       {"voice.maxpat", "voice.json", "notes.txt", "data.json", "snd.wav", "snd.aiff", "plain"})
    touch(dir + "/" + f);
  std::filesystem::create_directory(dir + "/folder");
  struct Case {
    const char *name;
    std::vector<t_fourcc> types;
    const char *found;  // null: not found
    t_fourcc type;
  };
  const std::vector<Case> cases = {
      {"voice", {kJSON}, "voice.maxpat", kJSON},
      {"voice", {}, "voice.maxpat", kJSON},
      {"voice.json", {kJSON}, "voice.json", kJSON},
      {"voice", {kTEXT}, nullptr, 0},
      {"notes", {kJSON, kTEXT}, "notes.txt", kTEXT},
      {"data", {FOUR_CHAR_CODE("maxb"), kTEXT, kJSON}, "data.json", kJSON},
      {"snd.wav", {}, "snd.wav", kWAVE},
      {"snd.aiff", {kWAVE, kAIFF}, "snd.aiff", kAIFF},
      {"snd.aiff", {kWAVE}, nullptr, 0},
      {"plain", {}, "plain", 0},
      {"plain", {kTEXT}, nullptr, 0},
      {"folder", {kFold}, "folder", kFold},
      {"absent", {}, nullptr, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.types.size()));
    Found f = locate(c.name, c.types);
    if (!c.found) {
      EXPECT_NE(f.result, 0);
      continue;
    }
    ASSERT_EQ(f.result, 0);
    EXPECT_EQ(f.name, c.found);
    EXPECT_EQ(f.folder, dir);
    EXPECT_EQ(f.type, c.type);
  }
  // An absolute name is cut down to its last part in the caller's buffer.
  Found absolute = locate(dir + "/notes.txt", {kTEXT});
  EXPECT_EQ(absolute.result, 0);
  EXPECT_EQ(absolute.name, "notes.txt");
  Found sub = locate("folder", {});
  EXPECT_EQ(sub.type, kFold);
}

TEST(Locatefile, SearchesPatchFoldersThenUserFoldersThenTheCurrentFolder) {
  Harness h;
  const std::string patchDir = h.tempDir() + "/patches", userDir = h.tempDir() + "/user";
  std::filesystem::create_directories(patchDir);
  std::filesystem::create_directories(userDir);
  touch(patchDir + "/both.maxpat");
  touch(userDir + "/both.maxpat");
  touch(userDir + "/user.maxpat");
  // The user folder is added first on purpose: patchDir must still win for "both", which shows
  // that the role decides the order and not the time of adding.
  loom::rt::search_path_add(userDir, loom::rt::SearchRole::UserFolder);
  loom::rt::search_path_add(patchDir, loom::rt::SearchRole::PatchFolder);
  EXPECT_EQ(locate("both", {kJSON}).folder, patchDir);
  EXPECT_EQ(locate("user", {kJSON}).folder, userDir);
  std::vector<std::string> path = loom::rt::search_path();
  // Two folders added here and the current folder make three; the harness may add more, so this is
  // a lower bound.
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.back(), std::filesystem::current_path().string());
  // The files stay on disk, so the failing lookup below can come only from the shortened search
  // path.
  loom::rt::search_path_remove(patchDir);
  loom::rt::search_path_remove(userDir);
  EXPECT_EQ(locate("user", {kJSON}).result, 1);
}

TEST(Locatefile, RefusesNamesWithoutRoomInTheBuffer) {
  Harness h;
  char name[MAX_FILENAME_CHARS];
  std::fill(name, name + sizeof name, 'a');  // no terminating zero within the buffer
  short path = 0;
  EXPECT_EQ(locatefile_extended(name, &path, nullptr, nullptr, 0), 1);
  // An untouched last byte shows that the refusal did not write a terminator into the caller's
  // buffer.
  EXPECT_EQ(name[sizeof name - 1], 'a');
  char empty[MAX_FILENAME_CHARS] = "";
  EXPECT_EQ(locatefile_extended(empty, &path, nullptr, nullptr, 0), 1);
}

TEST(PathNames, ConvertBothWaysAndRefuseWhatDoesNotFit) {
  Harness h;
  const std::string dir = h.tempDir();
  touch(dir + "/file.txt");
  short path = 0, folderPath = 0;
  char file[MAX_FILENAME_CHARS], full[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname((dir + "/file.txt").c_str(), &path, file), 0);
  EXPECT_STREQ(file, "file.txt");
  // A trailing slash names the folder itself, so the file part comes back empty.
  ASSERT_EQ(path_frompathname((dir + "/").c_str(), &folderPath, file), 0);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(folderPath, path);  // one id per folder
  ASSERT_EQ(path_topathname(path, "file.txt", full), 0);
  EXPECT_EQ(std::string(full), dir + "/file.txt");
  ASSERT_EQ(path_topathname(path, "", full), 0);
  EXPECT_EQ(std::string(full), dir);
  // "sub" was never created, so the name has to resolve without that folder being on disk.
  EXPECT_EQ(path_frompathname((dir + "/sub/../file.txt").c_str(), &path, file), 0);
  EXPECT_STREQ(file, "file.txt");
  EXPECT_EQ(path_frompathname((dir + "/not-yet.txt").c_str(), &path, file), 0);  // may be made later
  // Only the last part of a name may be absent; here the parent folder is absent too.
  EXPECT_EQ(path_frompathname((dir + "/no/such/folder").c_str(), &path, file), 1);

  EXPECT_EQ(path_topathname(30000, "x", full), 1);
  // A name of exactly MAX_PATH_CHARS characters is one too long, since the terminating zero needs
  // a byte as well.
  std::string longName(MAX_PATH_CHARS, 'n');
  EXPECT_EQ(path_topathname(path, longName.c_str(), full), 1);
  EXPECT_EQ(path_frompathname(longName.c_str(), &path, file), 1);
  // This tests the smaller limit: the file part alone fills MAX_FILENAME_CHARS and leaves no byte
  // for its zero.
  std::string longFile = dir + "/" + std::string(MAX_FILENAME_CHARS, 'f');
  EXPECT_EQ(path_frompathname(longFile.c_str(), &path, file), 1);

  char conformed[MAX_PATH_CHARS];
  // A relative name is joined to the current folder, and "." and doubled slashes drop out, so
  // "a/./b//c" ends in "a/b/c". None of these folders is created here.
  ASSERT_EQ(path_nameconform("a/./b//c", conformed, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE), 0);
  EXPECT_EQ(std::string(conformed), (std::filesystem::current_path() / "a/b/c").string());
  EXPECT_EQ(path_nameconform(longName.c_str(), conformed, PATH_STYLE_SLASH, 0), 1);
}

// The order is by character code, so "C.AIF" comes before "a.wav". The dot file is left out, while
// a file of unknown type is listed with type 0.
TEST(FolderListing, GivesEntriesInNameOrderWithTheirTypes) {
  Harness h;
  const std::string dir = h.tempDir();
  for (const char *f : {"b.txt", "a.wav", "C.AIF", ".hidden", "z.maxpat", "odd.xyz"}) touch(dir + "/" + f);
  std::filesystem::create_directory(dir + "/sub");
  short path = 0;
  // The file buffer may be null when the name is a folder.
  ASSERT_EQ(path_frompathname(dir.c_str(), &path, nullptr), 0);
  void *folder = path_openfolder(path);
  ASSERT_NE(folder, nullptr);
  std::vector<std::pair<std::string, t_fourcc>> entries;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) entries.emplace_back(name, type);
  path_closefolder(folder);
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, t_fourcc>>{{"C.AIF", kAIFF},
                                                                    {"a.wav", kWAVE},
                                                                    {"b.txt", kTEXT},
                                                                    {"odd.xyz", 0},
                                                                    {"sub", kFold},
                                                                    {"z.maxpat", kJSON}}));
  EXPECT_EQ(path_openfolder(30000), nullptr);

  const t_fourcc texts[] = {kTEXT};
  EXPECT_EQ(path_extendedfileinfo("b.txt", path, &type, texts, 1), 0);
  EXPECT_EQ(type, kTEXT);
  // The file exists, but its type WAVE is not in the list, which gives the same result as an
  // absent file.
  EXPECT_EQ(path_extendedfileinfo("a.wav", path, &type, texts, 1), 1);
  EXPECT_EQ(path_extendedfileinfo("sub", path, &type, nullptr, 0), 0);
  EXPECT_EQ(type, kFold);
  EXPECT_EQ(path_extendedfileinfo("absent.txt", path, &type, nullptr, 0), 1);
}

TEST(PathResolvefile, FollowsLinksToTheRealFolderOrFile) {
  Harness h;
  const std::string dir = h.tempDir();
  std::filesystem::create_directory(dir + "/real");
  touch(dir + "/real/f.txt");
  std::filesystem::create_directory_symlink(dir + "/real", dir + "/alias");
  std::filesystem::create_symlink(dir + "/real/f.txt", dir + "/link.txt");
  std::filesystem::create_symlink(dir + "/absent", dir + "/dangling");
  short path = 0, real = 0, realFolder = 0, out = 0;
  ASSERT_EQ(path_frompathname(dir.c_str(), &path, nullptr), 0);
  // This id is the expected answer for both links, since a folder has one id however it is
  // reached.
  ASSERT_EQ(path_frompathname((dir + "/real").c_str(), &realFolder, nullptr), 0);
  char name[MAX_FILENAME_CHARS] = "alias";
  ASSERT_EQ(path_resolvefile(name, path, &real), 0);
  EXPECT_EQ(real, realFolder);
  // The link led to a folder, so the whole answer is in the path id and no file name is left.
  EXPECT_STREQ(name, "");
  // A successful call rewrites the name, so the buffer is filled again before the next case.
  std::strcpy(name, "link.txt");
  ASSERT_EQ(path_resolvefile(name, path, &out), 0);
  EXPECT_EQ(out, realFolder);
  EXPECT_STREQ(name, "f.txt");
  name[0] = '\0';  // the folder itself
  ASSERT_EQ(path_resolvefile(name, realFolder, &out), 0);
  EXPECT_EQ(out, realFolder);
  std::strcpy(name, "dangling");
  EXPECT_EQ(path_resolvefile(name, path, &out), 1);
  std::memset(name, 'n', sizeof name);  // no end within the buffer
  EXPECT_EQ(path_resolvefile(name, path, &out), 1);
  // This ends the string again after the memset, so the unknown id is the only reason left for a
  // refusal.
  std::strcpy(name, "alias");
  EXPECT_EQ(path_resolvefile(name, 30000, &out), 1);
}

}  // namespace
