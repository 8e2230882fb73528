#include "entry_match.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct TestName {
  const char *word;
  const char *sign;
  int code;
};

constexpr TestName kTests[] = {
    {"match", "==", ENTRY_TEST_MATCH},
    {"distance", "-", ENTRY_TEST_DISTANCE},
    {"less", "<", ENTRY_TEST_LESS},
    {"greater", ">", ENTRY_TEST_GREATER},
    {"lesseq", "<=", ENTRY_TEST_LESSEQ},
    {"greatereq", ">=", ENTRY_TEST_GREATEREQ},
    {"scale", "%", ENTRY_TEST_SCALE},
    {"within", "<->", ENTRY_TEST_WITHIN},
    {"distance_ratio", "/", ENTRY_TEST_DISTANCE_RATIO},
    {"scale_ratio", "%%", ENTRY_TEST_SCALE_RATIO},
    {"within_ratio", "</>", ENTRY_TEST_WITHIN_RATIO},
};

constexpr uint64_t kPartAlignment = 16;

}  // namespace

int entry_test_code(const t_atom *a) {
  if (a->a_type != A_SYM) return ENTRY_TEST_NONE;
  const char *name = a->a_w.w_sym->s_name;
  for (const TestName &t : kTests)
    if (std::strcmp(name, t.word) == 0 || std::strcmp(name, t.sign) == 0) return t.code;
  return ENTRY_TEST_NONE;
}

double entry_test_factor(int code, double width) {
  const double w = std::fabs(width);
  if (code == ENTRY_TEST_SCALE_RATIO || code == ENTRY_TEST_WITHIN_RATIO) return 1.0 / (std::fmax(w, 1.0 / w) - 1.0);
  return std::fabs(1.0 / width);
}

long entry_column(const t_atom *spec, t_symbol *const *names, long columns, bool identifier_word) {
  if (spec->a_type == A_SYM) {
    t_symbol *s = spec->a_w.w_sym;
    if (identifier_word && std::strcmp(s->s_name, "identifier") == 0) return ENTRY_IDENTIFIER;
    for (long c = 0; c < columns; ++c)
      if (names[c] == s) return c;
    return ENTRY_NO_COLUMN;
  }
  return long(atom_getlong(spec)) - 1;
}

bool entry_same_identifier(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  switch (a.a_type) {
    case A_LONG:
      return a.a_w.w_long == b.a_w.w_long;
    case A_FLOAT:
      return a.a_w.w_float == b.a_w.w_float;
    case A_SYM:
      return a.a_w.w_sym == b.a_w.w_sym;
    default:
      return false;
  }
}

long entry_find_identifier(const t_atom *identifiers, long count, const t_atom &id) {
  for (long e = 0; e < count; ++e)
    if (entry_same_identifier(identifiers[e], id)) return e;
  return -1;
}

namespace {

// The block's size with every part 16-byte aligned, or 0 when it does not fit in 64 bits.
uint64_t block_layout(const EntryBlockPart *parts, int n, uint64_t *offsets) {
  uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    uint64_t bytes, padded;
    if (__builtin_mul_overflow(parts[i].count, parts[i].size, &bytes) ||
        __builtin_add_overflow(bytes, kPartAlignment - 1, &padded))
      return 0;
    offsets[i] = total;
    if (__builtin_add_overflow(total, padded / kPartAlignment * kPartAlignment, &total)) return 0;
  }
  return total;
}

}  // namespace

void *entry_block_alloc(const char *classname, long capacity, long columns, EntryBlockPart *parts, int n) {
  constexpr int kMaxParts = 16;
  uint64_t offsets[kMaxParts];
  const uint64_t total = n <= kMaxParts ? block_layout(parts, n, offsets) : 0;
  char *block = total > 0 && total <= uint64_t(PTRDIFF_MAX) ? static_cast<char *>(sysmem_newptrclear(long(total)))
                                                            : nullptr;
  if (!block) {
    error("%s: no memory for %ld entries of %ld columns - object not created", classname, capacity, columns);
    return nullptr;
  }
  for (int i = 0; i < n; ++i) *parts[i].where = block + offsets[i];
  return block;
}
