// Loading the same patcher file again and again, as a long script of `load` and `free` lines
// does, must cost nothing that stays: the file's folder joins the search path once.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>

#include "session.h"

namespace {

using loom::rt::Session;

TEST(Reload, LoadingOneFileAgainAndAgainKeepsTheHeapFlat) {
  Session session([](loom::rt::LogKind, const std::string &) {});
  std::string folder = (std::filesystem::temp_directory_path() / "loom-reload-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string file = folder + "/a-patch-folder-name-long-enough-to-live-on-the-heap/voice.maxpat";
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << R"({"patcher": {"boxes": [{"box": {"id": "a", "maxclass": "newobj", "text": "+ 1"}}]}})";
  auto cycle = [&] {
    std::string why;
    t_object *box = session.load("v", file, {}, &why);
    ASSERT_NE(box, nullptr) << why;
    session.free(box);
  };
  for (int i = 0; i < 200; ++i) cycle();  // every cache and table at its working size
  const size_t before = mallinfo2().uordblks;
  const int cycles = 5000;
  for (int i = 0; i < cycles; ++i) cycle();
  const size_t after = mallinfo2().uordblks;
  // Under AddressSanitizer the C library's counts stand still and this checks nothing.
  EXPECT_LT(after > before ? after - before : 0, size_t(cycles) * 8) << "bytes kept per load: "
                                                                      << (after - before) / cycles;
  std::filesystem::remove_all(folder);
}

}  // namespace
