/*
 * Keeps a table of entries, each an identifier with a row of numeric cells, and decodes the words
 * that choose a test and a column for matching them. All arrays of a table, including extra ones
 * its owner asks for, are cut from a single zeroed block, so one free releases them. Identifiers
 * are found through an open-addressed hash index whose slots hold entry positions. A new entry is
 * placed in two stages: entry_place writes its identifier and indexes it, while the count is left
 * for the caller to raise.
 */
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

// Compares text, so the word and the sign are interchangeable: "less" and "<" give the same code.
// An atom that is not a symbol gives ENTRY_TEST_NONE.
int entry_test_code(const t_atom *a) {
  if (a->a_type != A_SYM) return ENTRY_TEST_NONE;
  const char *name = a->a_w.w_sym->s_name;
  for (const TestName &t : kTests)
    if (std::strcmp(name, t.word) == 0 || std::strcmp(name, t.sign) == 0) return t.code;
  return ENTRY_TEST_NONE;
}

// The ratio tests treat a width and its reciprocal alike: 1.5 and 1/1.5 both give 1 / (1.5 - 1) =
// 2, and a width of 1 gives infinity. The others take the plain reciprocal, so 4 gives 0.25. The
// sign of the width is dropped in both cases.
double entry_test_factor(int code, double width) {
  const double w = std::fabs(width);
  if (code == ENTRY_TEST_SCALE_RATIO || code == ENTRY_TEST_WITHIN_RATIO)
    return 1.0 / (std::fmax(w, 1.0 / w) - 1.0);
  return std::fabs(1.0 / width);
}

long entry_column(const t_atom *which, t_symbol *const *names, long columns, bool identifier_word) {
  if (which->a_type == A_SYM) {
    t_symbol *s = which->a_w.w_sym;
    // Tested before the names, so a column that is itself called "identifier" can then be reached
    // by number only.
    if (identifier_word && std::strcmp(s->s_name, "identifier") == 0) return ENTRY_IDENTIFIER;
    for (long c = 0; c < columns; ++c)
      if (names[c] == s) return c;
    return ENTRY_NO_COLUMN;
  }
  // Columns are numbered from 1 in messages and from 0 here: 3 becomes 2. The range is not
  // checked, so 0 comes back as -1 and the caller has to test the result.
  return long(atom_getlong(which)) - 1;
}

bool entry_same_identifier(const t_atom &a, const t_atom &b) {
  // The types must agree, so the integer 1 and the float 1.0 are two different identifiers.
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

namespace {

// Equal identifiers hash alike: 0.0 and -0.0 are the same float identifier.
uint64_t identifier_hash(const t_atom &a) {
  uint64_t key;
  switch (a.a_type) {
    case A_LONG:
      // Only the low 32 bits enter the key. Integers that differ above them share a hash and are
      // told apart by entry_same_identifier. The float and symbol branches add their own high bits
      // to keep the types apart.
      key = uint64_t(uint32_t(a.a_w.w_long));
      break;
    case A_FLOAT:
      key = a.a_w.w_float == 0 ? 0 : std::bit_cast<uint32_t>(a.a_w.w_float);
      key |= uint64_t(1) << 32;
      break;
    default:
      key = uint64_t(reinterpret_cast<uintptr_t>(a.a_w.w_sym)) + (uint64_t(2) << 32);
  }
  // Folds the high bits down, because the index mask keeps only low bits and symbol addresses tend
  // to have zeros there.
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdull;
  key ^= key >> 33;
  return key;
}

// Atoms of other types equal nothing and are never looked for.
bool indexable(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT || a.a_type == A_SYM; }

}  // namespace

// The smallest power of two that is at least twice the capacity: 5 entries get 16 slots. A power
// of two lets a mask wrap the probe, and an index at most half full leaves an empty slot for each
// search to stop at.
uint64_t entry_index_slot_count(long capacity) {
  uint64_t slots = 2;
  while (slots < 2 * uint64_t(capacity)) slots <<= 1;
  return slots;
}

void entry_index_clear(EntryIndex *index) {
  // -1 marks an empty slot; zero would name the entry at position 0.
  for (uint64_t i = 0; i <= index->mask; ++i) index->slots[i] = -1;
}

long entry_index_find(const EntryIndex &index, const t_atom *identifiers, const t_atom &id) {
  if (!indexable(id)) return -1;
  // Walks from the hashed slot to the first empty one. Emptying a single slot would therefore hide
  // entries stored further along the same walk.
  for (uint64_t i = identifier_hash(id) & index.mask;; i = (i + 1) & index.mask) {
    const t_int32 at = index.slots[i];
    if (at < 0) return -1;
    if (entry_same_identifier(identifiers[at], id)) return at;
  }
}

// The identifier has to be in its place already, and not yet indexed, since duplicates are not
// looked for.
void entry_index_add(EntryIndex *index, const t_atom *identifiers, long position) {
  const t_atom &id = identifiers[position];
  if (!indexable(id)) return;
  uint64_t i = identifier_hash(id) & index->mask;
  while (index->slots[i] >= 0) i = (i + 1) & index->mask;
  index->slots[i] = t_int32(position);
}

namespace {

// The block's size with every part 16-byte aligned, or 0 when it does not fit in 64 bits.
uint64_t block_layout(const EntryBlockPart *parts, int n, uint64_t *offsets) {
  uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    uint64_t bytes, padded;
    // Adding 15 and cutting to a multiple of 16 rounds a part up: 20 bytes become 35, then 32. An
    // overflow yields 0, which the caller treats as a failed allocation.
    if (__builtin_mul_overflow(parts[i].count, parts[i].size, &bytes) ||
        __builtin_add_overflow(bytes, kPartAlignment - 1, &padded))
      return 0;
    offsets[i] = total;
    if (__builtin_add_overflow(total, padded / kPartAlignment * kPartAlignment, &total)) return 0;
  }
  return total;
}

}  // namespace

bool entry_table_create(EntryTable *t, const char *classname, long capacity, long columns,
                        EntryBlockPart *extra, int extra_count) {
  t->capacity = t_int32(capacity < 1 ? 1 : capacity);
  t->columns = t_int32(columns < 1 ? 1 : columns);
  t->count = 0;
  const uint64_t entries = uint64_t(t->capacity), cols = uint64_t(t->columns);
  constexpr int kOwnParts = 5, kMaxParts = 16;
  EntryBlockPart parts[kMaxParts] = {
      {reinterpret_cast<void **>(&t->cells), entries * cols, sizeof(double)},  // both below 2^31
      {reinterpret_cast<void **>(&t->identifiers), entries, sizeof(t_atom)},
      {reinterpret_cast<void **>(&t->index.slots), entry_index_slot_count(t->capacity), sizeof(t_int32)},
      {reinterpret_cast<void **>(&t->candidates), entries, sizeof(EntryCandidate)},
      {reinterpret_cast<void **>(&t->names), cols, sizeof(t_symbol *)},
  };
  const int n = kOwnParts + extra_count;
  // Stops at the array's end; with more than 11 extra parts, n exceeds kMaxParts and creation
  // fails below.
  for (int i = kOwnParts; i < n && i < kMaxParts; ++i) parts[i] = extra[i - kOwnParts];
  uint64_t offsets[kMaxParts];
  const uint64_t total = n <= kMaxParts ? block_layout(parts, n, offsets) : 0;
  char *block = total > 0 && total <= uint64_t(PTRDIFF_MAX)
                    ? static_cast<char *>(sysmem_newptrclear(long(total)))
                    : nullptr;
  t->block = block;
  if (!block) {
    error("%s: no memory for %ld entries of %ld columns - object not created", classname, long(t->capacity),
          long(t->columns));
    return false;
  }
  // Points every array into the block, writing the owner's extra pointers through their where
  // fields too.
  for (int i = 0; i < n; ++i) *parts[i].where = block + offsets[i];
  t->index.mask = entry_index_slot_count(t->capacity) - 1;
  // Needed although the block is zeroed, because a zero slot counts as taken.
  entry_index_clear(&t->index);
  t_symbol *empty = gensym("");
  for (long c = 0; c < t->columns; ++c) t->names[c] = empty;
  return true;
}

void entry_table_free(EntryTable *t) { sysmem_freeptr(t->block); }

// Cells and identifiers keep their old contents; with the count at 0 and the index empty, nothing
// leads to them.
void entry_table_clear(EntryTable *t) {
  loom_atomic_store32(&t->count, 0);
  entry_index_clear(&t->index);
}

// Returns the position of id, or -1 when it is new and the table is full; added is true even then.
// Until the caller raises the count, the next new identifier would be given the same position.
long entry_place(EntryTable *t, const t_atom &id, bool *added) {
  const long found = entry_index_find(t->index, t->identifiers, id);
  *added = found < 0;
  if (found >= 0) {
    // Equal identifiers can still differ in their bits, as 0.0 and -0.0 do, so the latest form is
    // kept.
    t->identifiers[found] = id;
    return found;
  }
  const long count = t->count;
  if (count >= t->capacity) return -1;
  // Stored first, because entry_index_add reads the identifier back from the array to hash it.
  t->identifiers[count] = id;
  entry_index_add(&t->index, t->identifiers, count);
  return count;
}

void entry_set_names(EntryTable *t, long argc, const t_atom *argv) {
  // Surplus names are ignored, and columns past argc keep the names they had.
  for (long i = 0; i < argc && i < t->columns; ++i) t->names[i] = atom_getsym(&argv[i]);
}
