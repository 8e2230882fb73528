// Boxes by what the patch file called them: found by scripting name or id through subpatchers
// and abstractions, and the inert ones listed per patch file.
#include <set>

#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

// A scripting name is the user's own handle on a box, so it is tried before the ids.
Box *named_box(const PatcherData &d, const std::string &name) {
  for (Box *b = d.first; b; b = b->next)
    if (!b->varname.empty() && b->varname == name) return b;
  for (Box *b = d.first; b; b = b->next)
    if (b->id == name) return b;
  return nullptr;
}

std::string class_of(const std::string &text) { return text.substr(0, text.find(' ')); }

struct FileWalk {
  std::vector<PatchFileBoxes> files;
  std::set<std::string> seen;  // a file loaded many times is reported from its first load

  // `prefix` names the subpatcher boxes on the way from the file's top ("obj-4."), so that an
  // id reported is also the name that reaches the box.
  void walk(t_object *patcher, size_t file, const std::string &prefix) {
    const PatcherData *d = patcher_data(patcher);
    for (Box *b = d->first; b; b = b->next) {
      if (b->id.empty()) continue;  // not from the file: the Session's own objects
      ++files[file].boxes;
      if (box_is_inert(b)) add_inert(files[file], class_of(b->text), prefix + b->id);
      t_object *inner = subpatcher_inner(b->object);
      const PatcherData *innerData = patcher_data(inner);
      if (!innerData) continue;
      if (innerData->fileName.empty())
        walk(inner, file, prefix + b->id + ".");  // a subpatcher saved in this file
      else
        start(inner);
    }
  }

  static void add_inert(PatchFileBoxes &report, const std::string &name, const std::string &id) {
    for (InertClass &group : report.inert)
      if (group.name == name) {
        group.ids.push_back(id);
        return;
      }
    report.inert.push_back({name, {id}});
  }

  void start(t_object *patcher) {
    const PatcherData *d = patcher_data(patcher);
    if (!d || !seen.insert(d->fileName).second) return;
    files.push_back({d->fileName, 0, {}});
    walk(patcher, files.size() - 1, "");
  }
};

}  // namespace

bool box_is_inert(const Box *box) {
  return box && box->object && object_classname(box->object) == gensym("newobj");
}

t_object *find_box(t_object *patcher, const std::string &path) {
  const PatcherData *d = patcher_data(patcher);
  if (!d || path.empty()) return nullptr;
  if (Box *b = named_box(*d, path)) return b->object;
  // Names may hold dots themselves, so every split of the path is tried, shortest first.
  for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', dot + 1)) {
    Box *b = named_box(*d, path.substr(0, dot));
    t_object *inner = b ? subpatcher_inner(b->object) : nullptr;
    if (t_object *found = inner ? find_box(inner, path.substr(dot + 1)) : nullptr) return found;
  }
  return nullptr;
}

std::vector<PatchFileBoxes> inert_boxes(t_object *patcher) {
  FileWalk walk;
  walk.start(ispatcher(patcher) ? patcher : subpatcher_inner(patcher));
  return walk.files;
}

std::string patch_file_report(const PatchFileBoxes &file) {
  std::string text = file.file + ": " + std::to_string(file.boxes) + (file.boxes == 1 ? " box" : " boxes");
  size_t inert = 0;
  std::string groups;
  for (const InertClass &group : file.inert) {
    inert += group.ids.size();
    groups += (groups.empty() ? "" : ", ") + group.name;
    if (group.ids.size() > 1) groups += " \u00d7" + std::to_string(group.ids.size());
    groups += " (";
    for (size_t i = 0; i < group.ids.size(); ++i) groups += (i ? ", " : "") + group.ids[i];
    groups += ")";
  }
  return inert == 0 ? text + ", none inert" : text + ", " + std::to_string(inert) + " inert: " + groups;
}

}  // namespace loom::rt
