/*
 * Adds a kernel behind an entry that replaces itself on first call.
 */
#include "chain_entry.h"

t_int *chain_entry(t_int *w) { return chain_entry_become_kernel(w); }

void chain_entry_add(t_perfroutine kernel, int n, ...) {
  va_list args;
  va_start(args, n);
  chain_entry_addv(chain_entry, kernel, n, args);
  va_end(args);
}
