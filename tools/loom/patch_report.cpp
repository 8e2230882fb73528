// The per-file report of a loaded patch.
#include "patch_report.h"

#include "session.h"

namespace loom::tool {

bool report_patch_files(t_object *patcher, bool strict) {
  bool anyInert = false;
  for (const rt::PatchFileBoxes &file : rt::inert_boxes(patcher)) {
    std::string text =
        "loom: " + file.file + ": " + std::to_string(file.boxes) + (file.boxes == 1 ? " box" : " boxes");
    size_t inert = 0;
    std::string groups;
    for (const rt::InertClass &group : file.inert) {
      inert += group.ids.size();
      groups += (groups.empty() ? "" : ", ") + group.name;
      if (group.ids.size() > 1) groups += " \u00d7" + std::to_string(group.ids.size());
      groups += " (";
      for (size_t i = 0; i < group.ids.size(); ++i) groups += (i ? ", " : "") + group.ids[i];
      groups += ")";
    }
    if (inert == 0) {
      post("%s, none inert", text.c_str());
      continue;
    }
    anyInert = true;
    text += ", " + std::to_string(inert) + " inert: " + groups;
    if (strict)
      error("%s", text.c_str());
    else
      post("%s", text.c_str());
  }
  return anyInert;
}

}  // namespace loom::tool
