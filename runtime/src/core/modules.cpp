// Module loading: a class's module is CLASS.so in a module folder (the folder "loom" beside the
// runtime library, then every folder added); it is opened the first time the class is needed,
// its exported `main` runs once, and it stays loaded.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "core/core.h"

namespace loom::rt {

namespace {

struct Modules {
  std::recursive_mutex mutex;  // a module's main may need further classes
  std::vector<std::string> folders;
  std::map<std::string, void *> loaded;  // class name -> handle
  bool defaultFound = false;
};

Modules &modules() {
  static Modules *m = new Modules;
  return *m;
}

void add_default_folder(Modules &m) {
  if (m.defaultFound) return;
  m.defaultFound = true;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&add_module_path), &info) && info.dli_fname) {
    std::string lib = info.dli_fname;
    auto slash = lib.rfind('/');
    std::string dir = slash == std::string::npos ? "." : lib.substr(0, slash);
    m.folders.insert(m.folders.begin(), dir + "/loom");
  }
}

// Class names come from patch files, so one must never reach outside the module folders.
bool usable_as_file_name(const std::string &name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool is_file(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens the module and runs its main; false when there is none or it cannot be loaded.
bool load_module(Modules &m, const std::string &name) {
  if (m.loaded.count(name)) return true;
  add_default_folder(m);
  for (const std::string &folder : m.folders) {
    std::string path = folder + "/" + name + ".so";
    if (!is_file(path)) continue;
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      log_line(LogKind::Error, std::string("loom: cannot load ") + path + ": " + dlerror());
      return false;
    }
    log_line(LogKind::Debug, "DLL_PROCESS_ATTACH: " + path);
    auto entry = reinterpret_cast<int (*)()>(dlsym(handle, "main"));
    Dl_info info{};
    // The entry must be the module's own, not one it can see in another library.
    if (!entry || !dladdr(reinterpret_cast<void *>(entry), &info) || !info.dli_fname ||
        std::string(info.dli_fname) != path) {
      log_line(LogKind::Error, "loom: " + path + " has no entry point main");
      dlclose(handle);
      return false;
    }
    m.loaded.emplace(name, handle);
    entry();
    return true;
  }
  return false;
}

}  // namespace

t_class *find_class_loading(t_symbol *name_space, t_symbol *name, bool report) {
  if (!name) return nullptr;
  if (!name_space) name_space = syms().box;
  if (t_class *c = class_findbyname(name_space, name)) return c;
  Modules &m = modules();
  {
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (usable_as_file_name(name->s_name)) load_module(m, name->s_name);
  }
  t_class *c = class_findbyname(name_space, name);
  if (!c && report) log_line(LogKind::Error, std::string("loom: no such object: ") + name->s_name);
  return c;
}

t_class *find_class_loading(t_symbol *name_space, t_symbol *name) {
  return find_class_loading(name_space, name, true);
}

void add_module_path(const std::string &folder) {
  Modules &m = modules();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  add_default_folder(m);
  if (std::find(m.folders.begin(), m.folders.end(), folder) == m.folders.end()) m.folders.push_back(folder);
}

std::vector<std::string> module_class_names() {
  Modules &m = modules();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  add_default_folder(m);
  std::set<std::string> names;
  for (const std::string &folder : m.folders) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) continue;
    while (dirent *e = readdir(dir)) {
      std::string file = e->d_name;
      if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0 && is_file(folder + "/" + file))
        names.insert(file.substr(0, file.size() - 3));
    }
    closedir(dir);
  }
  return {names.begin(), names.end()};
}

}  // namespace loom::rt
