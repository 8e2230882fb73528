// What a loaded patch holds, told after loading: one line per patch file with its box count
// and the boxes left inert, grouped by class with their ids.
#pragma once

#include "loom/loom.h"

namespace loom::tool {

// Logs "loom: FILE: 12 boxes, none inert" or "loom: FILE: 12 boxes, 3 inert: ezdac~ (obj-12),
// gain~ ×2 (obj-3, obj-7)" for the file of `patcher` (or of the subpatcher box it is) and
// each file loaded inside it; with
// `strict` a file with inert boxes is an error line. Returns whether any box is inert.
bool report_patch_files(t_object *patcher, bool strict);

}  // namespace loom::tool
