// The per-file report of a loaded patch. The loader has told of each file with inert boxes as
// it loaded it; what is left to tell is the box count of the others, and --strict's refusal.
#include "patch_report.h"

#include "session.h"

namespace loom::tool {

bool report_patch_files(t_object *patcher) {
  bool anyInert = false;
  for (const rt::PatchFileBoxes &file : rt::inert_boxes(patcher)) {
    if (file.inert.empty())
      post("loom: %s", rt::patch_file_report(file).c_str());
    else
      anyInert = true;
  }
  return anyInert;
}

}  // namespace loom::tool
