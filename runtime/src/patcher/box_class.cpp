// What the class name of a box stands for: a class (built in or a module), a patcher file
// used as an abstraction, or nothing. Classes come first, as in Max, so a file never hides
// an object of the same name.
#include "loom/path.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

constexpr const char *kPatcherExtensions[] = {".maxpat", ".maxhelp", ".json"};

bool ends_with(const std::string &s, const char *tail) {
  std::string t = tail;
  return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool locate(const std::string &name, std::string &file, short &path) {
  if (name.size() + 1 > MAX_FILENAME_CHARS) return false;
  char buffer[MAX_FILENAME_CHARS];
  name.copy(buffer, name.size());
  buffer[name.size()] = '\0';
  t_fourcc type = 0;
  if (locatefile_extended(buffer, &path, &type, nullptr, 0) != 0 || type == FOUR_CHAR_CODE("fold"))
    return false;
  file = buffer;
  return true;
}

}  // namespace

bool find_patcher_file(const std::string &name, std::string &file, short &path) {
  if (name.empty()) return false;
  for (const char *ext : kPatcherExtensions)
    if (ends_with(name, ext)) return locate(name, file, path);
  for (const char *ext : kPatcherExtensions)
    if (locate(name + ext, file, path)) return true;
  return false;
}

BoxClass resolve_box_class(t_symbol *name) {
  BoxClass found;
  if (find_class_loading(CLASS_BOX, name, false)) {
    found.kind = BoxClass::Kind::Class;
  } else if (find_patcher_file(name->s_name, found.file, found.path)) {
    found.kind = BoxClass::Kind::Abstraction;
  } else if (std::string(name->s_name) == "poly~") {
    found.kind = BoxClass::Kind::OutOfScope;
  }
  return found;
}

}  // namespace loom::rt
