// The rows of named `table` objects, for objects that read a table by its name (expr).
#pragma once

#include <memory>
#include <vector>

#include "loom/types.h"

namespace loom::rt {

using TableRow = std::vector<t_atom_long>;

// The row the tables called `name` share, or null when no such table exists now. Holding the
// pointer keeps the row alive while it is read, even if the last table is freed meanwhile.
std::shared_ptr<const TableRow> table_row_named(t_symbol *name);

}  // namespace loom::rt
