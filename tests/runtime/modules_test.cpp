// Module loading: a class's module is found by name, its main runs once, and a missing or
// broken module is a clear line in the log.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "runtime_fixture.h"

namespace loom::test {
namespace {

class ModulesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt::add_module_path(LOOMTEST_MODULE_DIR);
  }
};

TEST_F(ModulesTest, ATestModuleLoadsOnFirstUseAndItsMainRunsOnce) {
  // The attach lines counted below are debug output, so debug must be on before the first load.
  rt::set_debug(true);
  t_symbol *name = gensym("loomtest.echo");
  EXPECT_EQ(class_findbyname(CLASS_BOX, name), nullptr);  // nothing loads before it is needed
  t_object *a = static_cast<t_object *>(newinstance(name, 0, nullptr));
  ASSERT_NE(a, nullptr) << (log.empty() ? "" : log.back());
  // Creates the second object through the other entry point, which must find the registered class
  // and not load again.
  t_object *b = static_cast<t_object *>(object_new_typed(CLASS_BOX, name, 0, nullptr));
  ASSERT_NE(b, nullptr);
  // The echo module returns its main counter in the pointer itself, so 1 means one run for both
  // objects.
  EXPECT_EQ(reinterpret_cast<t_int>(object_method(a, gensym("loads"))), 1);
  EXPECT_NE(class_findbyname(CLASS_BOX, name), nullptr);
  int attach = 0;
  for (const std::string &line : log)
    if (line.rfind("debug: DLL_PROCESS_ATTACH: ", 0) == 0 &&
        line.find("/loomtest.echo.so") != std::string::npos)
      ++attach;
  EXPECT_EQ(attach, 1);

  // It works like any object.
  t_object *rec = make_recorder("echo");
  std::string why;
  ASSERT_TRUE(rt::connect(a, 0, rec, 0, &why));
  recorded().clear();
  send(a, 0, "hello 1 2");
  EXPECT_EQ(recorded(), std::vector<std::string>{"echo.0: hello 1 2"});

  auto names = rt::module_class_names();
  // binary_search needs sorted input, so these checks also rely on both name lists being sorted.
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "loomtest.echo"));
  names = rt::builtin_class_names();
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "buffer~"));
  EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "loomtest.echo"));
  for (t_object *x : {a, b, rec}) object_free(x);
}

TEST_F(ModulesTest, AMissingModuleIsReported) {
  EXPECT_EQ(newinstance(gensym("loomtest.nothing"), 0, nullptr), nullptr);
  EXPECT_TRUE(logHas("error: loom: no such object: loomtest.nothing"));
  log.clear();
  EXPECT_EQ(rt::find_class_loading(CLASS_BOX, gensym("loomtest.nothing")), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"error: loom: no such object: loomtest.nothing"});
  // Class names never reach outside the module folders.
  log.clear();
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("../loom/loomtest.echo"), 0, nullptr), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"error: loom: no such object: ../loom/loomtest.echo"});
}

TEST_F(ModulesTest, ABrokenModuleIsReported) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("loom-modules-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(dir / "loomtest.broken.so") << "not a shared object";
  rt::add_module_path(dir.string());
  EXPECT_EQ(newinstance(gensym("loomtest.broken"), 0, nullptr), nullptr);
  // Two lines are expected: why the file failed to load, then the general one for the name.
  EXPECT_TRUE(logHas("error: loom: cannot load " + (dir / "loomtest.broken.so").string()));
  EXPECT_TRUE(logHas("error: loom: no such object: loomtest.broken"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace loom::test
