/*
 * Gives both patch hosts their interned symbols, error output, class test, aligned memory and
 * cycle wait; the only state kept here is the symbol table, built on first use and compared by
 * pointer.
 */
#include "common.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Values match the HostSymbols fields by position and share one type, so a swapped pair would
// still compile.
const HostSymbols &host_symbols() {
  static const HostSymbols symbols = {
      gensym("getassoc"),    gensym("setassoc"),         gensym("noedit"),
      gensym("___PatchPool~___"), gensym("___PoolSlotIndex___"), gensym("dspchain"),
      gensym("front"),       gensym("in"),               gensym("out"),
      gensym("bang"),        gensym("int"),              gensym("float"),
      gensym("list"),        gensym("args"),             gensym("declareio"),
      gensym("wclose"),      gensym("patchpool~"),       gensym("patchchain~"),
  };
  return symbols;
}

void host_report(t_object *host, const char *fmt, ...) {
  char text[kReportChars];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  object_error(host, "%s", text);
}

bool is_host_object(const void *x) {
  if (!x || !object_valid(x)) return false;
  t_symbol *name = object_classname(const_cast<void *>(x));
  const HostSymbols &sy = host_symbols();
  return name == sy.patchpoolClass || name == sy.patchchainClass;
}

void *host_aligned_alloc(size_t bytes) {
  if (bytes > SIZE_MAX - kVectorAlign) return nullptr;
  // Rounds up to a multiple of the alignment for aligned_alloc: 100 bytes become 128, and 0 is
  // raised to 64 below.
  size_t rounded = (bytes + kVectorAlign - 1) / kVectorAlign * kVectorAlign;
  if (rounded == 0) rounded = kVectorAlign;
  return std::aligned_alloc(kVectorAlign, rounded);
}

void host_aligned_free(void *p) { std::free(p); }

void **host_pointer_array(long n) {
  size_t count = n > 0 ? static_cast<size_t>(n) : 1;
  void **array = static_cast<void **>(host_aligned_alloc(count * sizeof(void *)));
  if (array) std::memset(array, 0, count * sizeof(void *));
  return array;
}

void cycle_wait(t_int32 &counter) {
  // Any change ends the wait: if 7 was seen, 8 or already 9 will do. The thread running the cycle
  // must not call this, as it would wait for itself.
  t_int32 seen = loom_atomic_load32(&counter);
  if ((seen & 1) == 0) return;
  while (loom_atomic_load32(&counter) == seen) loom_thread_yield();
}
