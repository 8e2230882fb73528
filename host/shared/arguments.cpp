#include "arguments.h"

namespace {

constexpr long kMaxDeclared = 256;  // a declared count is taken only below this

bool is_long(const t_atom &a) { return a.a_type == A_LONG; }
bool is_symbol(const t_atom &a, t_symbol *s) { return a.a_type == A_SYM && a.a_w.w_sym == s; }

}  // namespace

HostArgs host_read_args(long argc, const t_atom *argv, long processors) {
  const HostSymbols &sy = host_symbols();
  HostArgs args;
  long i = 0;
  if (i < argc && argv[i].a_type == A_SYM && argv[i].a_w.w_sym != sy.declareio)
    args.patchName = argv[i++].a_w.w_sym;
  if (i < argc && is_symbol(argv[i], sy.declareio)) ++i;

  // Each of the four counts takes its place whether or not its value is usable: an integer
  // out of range leaves that count's default and the next integer sets the next count.
  long *counts[] = {&args.sigInCount, &args.sigOutCount, &args.msgInCount, &args.msgOutCount};
  for (long *count : counts) {
    if (i >= argc || !is_long(argv[i])) break;
    long v = argv[i++].a_w.w_long;
    if (v >= 0 && v < kMaxDeclared) *count = v;
  }

  if (processors > 0) {
    args.threadCount = processors;
    if (i < argc && is_long(argv[i])) {
      long v = argv[i++].a_w.w_long;
      args.threadCount = v < 1 ? 1 : (v > processors ? processors : v);
    }
  }

  if (i < argc && is_symbol(argv[i], sy.args)) {
    ++i;
    for (; i < argc && args.patchArgCount < kMaxPatchArgs; ++i) args.patchArgs[args.patchArgCount++] = argv[i];
  }
  return args;
}
