// What a loaded patch holds, told after loading: one line per patch file with its box count
// and the boxes left inert, grouped by class with their ids.
#pragma once

#include "loom/loom.h"

namespace loom::tool {

// Logs "loom: FILE: 12 boxes, none inert" for the file of `patcher` (or of the subpatcher box
// it is) and each file loaded inside it that has no inert box; the loader has logged the
// others ("loom: FILE: 12 boxes, 3 inert: ezdac~ (obj-12), gain~ ×2 (obj-3, obj-7)") as errors
// while loading them. Returns whether any box is inert.
bool report_patch_files(t_object *patcher);

}  // namespace loom::tool
