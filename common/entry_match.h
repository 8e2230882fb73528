// What corpusquery and corpusquery~ share: the test words and signs with their codes, width
// factors and distance terms, the cell encoding of labels, column arguments, identifier
// equality, and the one storage block each object allocates at creation.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "loom/loom.h"

// Test codes; 0 also ends a compiled test list.
inline constexpr int ENTRY_TEST_NONE = 0;
inline constexpr int ENTRY_TEST_MATCH = 1;
inline constexpr int ENTRY_TEST_DISTANCE = 2;
inline constexpr int ENTRY_TEST_LESS = 3;
inline constexpr int ENTRY_TEST_GREATER = 4;
inline constexpr int ENTRY_TEST_LESSEQ = 5;
inline constexpr int ENTRY_TEST_GREATEREQ = 6;
inline constexpr int ENTRY_TEST_SCALE = 7;
inline constexpr int ENTRY_TEST_WITHIN = 8;
inline constexpr int ENTRY_TEST_DISTANCE_RATIO = 9;
inline constexpr int ENTRY_TEST_SCALE_RATIO = 10;
inline constexpr int ENTRY_TEST_WITHIN_RATIO = 11;

// The code of the test that the word or sign in `a` names, or ENTRY_TEST_NONE. Words and signs
// match exactly; a number is never a test.
int entry_test_code(const t_atom *a);

// Tests whose first value is a width, turned into a factor, rather than a target.
inline bool entry_test_has_width(int code) {
  return code == ENTRY_TEST_SCALE || code == ENTRY_TEST_WITHIN || code == ENTRY_TEST_SCALE_RATIO ||
         code == ENTRY_TEST_WITHIN_RATIO;
}

// The factor of a width test: abs(1 / w) for the plain ones, 1 / (g - 1) with
// g = max(abs(w), 1 / abs(w)) for the ratio ones.
double entry_test_factor(int code, double width);

// The larger of target / value and value / target.
inline double entry_ratio(double target, double value) {
  return target > value ? target / value : value / target;
}

// (f x d)², where an exact match (d = 0) is 0 whatever the factor: a width of 0 gives an
// infinite factor, and infinity x 0 would make the term NaN and fail an exact match in the
// within tests.
inline double entry_scaled_square(double factor, double d) {
  if (d == 0) return 0;
  const double t = factor * d;
  return t * t;
}

// Label cells hold the symbol's address in the cell's 64 bits. They are compared as integers,
// never as doubles: such bits read as a subnormal double, and with denormals-are-zero set on
// the thread (as any vector chain entry leaves it) every label would equal every other.
inline double entry_label_cell(t_symbol *s) {
  return std::bit_cast<double>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s)));
}
inline t_symbol *entry_cell_label(double cell) {
  return reinterpret_cast<t_symbol *>(static_cast<uintptr_t>(std::bit_cast<uint64_t>(cell)));
}
inline bool entry_same_label(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// An entry that is still in the running: its 0-based position and its squared distance so far.
struct EntryCandidate {
  double distance;
  t_int32 position;
};

// Cells that a perform routine matches while "entry" rewrites them on a message thread are
// read and written whole (relaxed atomics, plain moves on this processor), so neither side is a
// data race. A match that meets an entry being replaced may see some of its columns old and
// some new.
inline double entry_shared_cell(const double *cell) {
  return std::atomic_ref<double>(*const_cast<double *>(cell)).load(std::memory_order_relaxed);
}
inline void entry_set_shared_cell(double *cell, double v) {
  std::atomic_ref<double>(*cell).store(v, std::memory_order_relaxed);
}

// One test over the candidates, in a tight loop: keep(value, distance) sees each candidate's
// cell in `column` and may add to its distance; the candidates it refuses are dropped and the
// others keep their order. Returns how many stay. With `kSharedCells` the cells are read as
// entry_shared_cell does.
template <bool kSharedCells = false, class Keep>
long entry_filter(EntryCandidate *candidates, long n, const double *cells, long columns, long column,
                  Keep keep) {
  const double *in_column = cells + column;
  long kept = 0;
  // Written whether kept or not, so that the loop does not branch on data that a filter
  // splits at random.
  for (long i = 0; i < n; ++i) {
    EntryCandidate c = candidates[i];
    const double *cell = &in_column[long(c.position) * columns];
    const bool stays = keep(kSharedCells ? entry_shared_cell(cell) : *cell, c.distance);
    candidates[kept] = c;
    kept += stays;
  }
  return kept;
}

// All `count` entries as candidates in table order, at distance 0.
inline void entry_candidates_all(EntryCandidate *candidates, long count) {
  for (long e = 0; e < count; ++e) candidates[e] = {0, t_int32(e)};
}

// Column arguments: a number n names column n - 1 (so 0 is the identifier, and anything out
// of range is for the caller to judge); a symbol is the first column of that name, or
// ENTRY_NO_COLUMN. With `identifier_word`, the symbol "identifier" names the identifier.
enum : long { ENTRY_IDENTIFIER = -1, ENTRY_NO_COLUMN = -2 };
long entry_column(const t_atom *which, t_symbol *const *names, long columns, bool identifier_word);

// Same type and the same integer, float or symbol: 1 and 1.0 are different identifiers, and
// atoms of other types equal nothing.
bool entry_same_identifier(const t_atom &a, const t_atom &b);

// Where each identifier is stored, so that adding or replacing an entry costs one short probe
// instead of a walk over the whole table. Identifiers in a table are unique (an equal one
// replaces), so the entry found is the one a walk in table order would find. Open addressing
// over at least twice the capacity, a power of two; a slot holds a position or -1.
struct EntryIndex {
  t_int32 *slots;
  uint64_t mask;  // slot count - 1
};
uint64_t entry_index_slot_count(long capacity);
void entry_index_clear(EntryIndex *index);
// The position of the identifier equal to `id` among `identifiers`, or -1.
long entry_index_find(const EntryIndex &index, const t_atom *identifiers, const t_atom &id);
// Records identifiers[position], which entry_index_find did not find.
void entry_index_add(EntryIndex *index, const t_atom *identifiers, long position);

// One zeroed allocation for all of an object's arrays. Sizes are counted in 64 bits with
// overflow checks, so a capacity times a column count that does not fit refuses the block
// instead of allocating a wrapped, smaller size.
struct EntryBlockPart {
  void **where;    // receives the part's address
  uint64_t count;  // elements
  uint64_t size;   // bytes per element
};

// What both matchers hold: cells in rows of `columns`, the identifiers with their index, the
// candidates of a match and the column names, all in one block allocated at creation.
struct EntryTable {
  t_int32 capacity;        // at least 1
  t_int32 columns;         // at least 1
  volatile t_int32 count;  // entries stored; raised only after the new entry's cells are written
  double *cells;           // entry e, column c at e x columns + c
  t_atom *identifiers;
  EntryIndex index;
  EntryCandidate *candidates;
  t_symbol **names;  // initially the empty symbol
  void *block;
};

// Sizes the table (capacity and columns below 1 become 1) and allocates its block together with
// the object's own `extra` parts. False, with "CLASSNAME: no memory for ... - object not
// created" in the log, when the sizes do not fit in memory or the allocation fails.
bool entry_table_create(EntryTable *t, const char *classname, long capacity, long columns,
                        EntryBlockPart *extra, int extra_count);
void entry_table_free(EntryTable *t);

// Empties the table (the identifiers are forgotten with their entries).
void entry_table_clear(EntryTable *t);

// Where the entry with identifier `id` goes: the position of an equal identifier (to be
// replaced), or the count for a new entry, whose identifier is then stored and indexed (*added
// says which); -1 when it is new and the table is full. The caller writes the cells and, for
// a new entry, raises the count.
long entry_place(EntryTable *t, const t_atom &id, bool *added);

// "names": column i takes the symbol of argument i (a number gives the empty symbol).
void entry_set_names(EntryTable *t, long argc, const t_atom *argv);
