// corpusquery: a table of entries with numeric and label columns. A compiled list of tests
// filters the entries and gives each survivor a distance; "match" sends the nearest out, sorted,
// and "lookup" and "index" send the stored values of one entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "comb_sort.h"
#include "entry_match.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "corpusquery";

constexpr long kMatcherValues = 1024;  // the compiled list, before its terminating 0
constexpr long kMatcherArguments = 768;
constexpr long kMaxResults = 1024;
constexpr long kMaxLookupValues = 4096;
// Equality on a label column compares the cells' bits (common/entry_match.h), so it is
// compiled under a code of its own and the matching loop never compares labels as doubles.
constexpr int kLabelMatch = 12;

enum Outlet { kIndices, kIdentifiers, kDistances, kLookup, kOutletCount };

struct CorpusQuery {
  t_object ob;
  EntryTable table;  // its candidates: the entries that passed the last matching, later sorted
  t_int32 *types;    // the atom type that gave each cell
  unsigned char *label_modes;
  double matchers[kMatcherValues + 1];
  void *outlets[kOutletCount];
};

double cell_of(const t_atom &a) {
  switch (a.a_type) {
    case A_LONG:
      return double(a.a_w.w_long);
    case A_FLOAT:
      return double(a.a_w.w_float);
    case A_SYM:
      return entry_label_cell(a.a_w.w_sym);
    default:
      return 0;
  }
}

void set_default_cell(CorpusQuery *x, long at, long column) {
  if (x->label_modes[column]) {
    x->table.cells[at] = entry_label_cell(gensym(""));
    x->types[at] = A_SYM;
  } else {
    x->table.cells[at] = 0;
    x->types[at] = A_LONG;
  }
}

void clear_matchers(CorpusQuery *x) { x->matchers[0] = ENTRY_TEST_NONE; }

void *corpusquery_new(t_atom_long capacity, t_atom_long columns) {
  auto *x = static_cast<CorpusQuery *>(object_alloc(s_class));
  if (!x) return nullptr;
  const long entries = capacity < 1 ? 1 : capacity, cols = columns < 1 ? 1 : columns;
  EntryBlockPart own[] = {
      {reinterpret_cast<void **>(&x->types), uint64_t(entries) * uint64_t(cols), sizeof(t_int32)},
      {reinterpret_cast<void **>(&x->label_modes), uint64_t(cols), 1},
  };
  if (!entry_table_create(&x->table, kClassName, entries, cols, own, 2)) {
    object_free(x);
    return nullptr;
  }
  clear_matchers(x);
  x->outlets[kLookup] = listout(x);
  x->outlets[kDistances] = listout(x);
  x->outlets[kIdentifiers] = outlet_new(x, nullptr);
  x->outlets[kIndices] = listout(x);
  return x;
}

void corpusquery_free(CorpusQuery *x) { entry_table_free(&x->table); }

void corpusquery_clear(CorpusQuery *x) {
  entry_table_clear(&x->table);
  clear_matchers(x);
}

void corpusquery_entry(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  bool added;
  const long e = entry_place(&x->table, argv[0], &added);
  if (e < 0) return;  // a full table drops new identifiers without a word
  const long row = e * long(x->table.columns);
  for (long j = 0; j < x->table.columns; ++j) {
    const long at = row + j;
    if (j + 1 >= argc) {
      set_default_cell(x, at, j);
      continue;
    }
    const t_atom &a = argv[j + 1];
    if (bool(x->label_modes[j]) == (a.a_type == A_SYM)) {
      x->table.cells[at] = cell_of(a);
      x->types[at] = a.a_type;
    } else {
      object_error(&x->ob, "incorrect type in entry - column number %ld", j + 1);
      set_default_cell(x, at, j);
    }
  }
  if (added) loom_atomic_store32(&x->table.count, t_int32(e + 1));
}

void corpusquery_labelmodes(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  for (long i = 0; i < argc && i < x->table.columns; ++i) x->label_modes[i] = atom_getlong(&argv[i]) != 0;
  corpusquery_clear(x);
}

void corpusquery_names(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  entry_set_names(&x->table, argc, argv);
}

// ---- compiling the matchers ----------------------------------------------------------------

// Appends instructions to the matcher list, never past its end. (768 arguments compile to at
// most 1024 values; the bound holds whatever a segment asks.)
struct MatcherWriter {
  double *list;
  long used = 0;
  bool fits(long values) const { return used + values <= kMatcherValues; }
  void put(double v) { list[used++] = v; }
};

// One segment: the column argument at argv[-1], the test at argv[0], then n values.
void compile_segment(CorpusQuery *x, MatcherWriter &out, int code, const t_atom *argv, long n) {
  const bool width = entry_test_has_width(code);
  // n can be negative when two tests stand side by side ("1 == =="): nothing to compile.
  if (n <= 0 || (width && n == 1)) {
    object_error(&x->ob, "no target values given for specified test in matchers message");
    return;
  }
  const long column = entry_column(&argv[-1], x->table.names, x->table.columns, true);
  if (column < 0 || column >= x->table.columns) {
    object_error(&x->ob, "specified column in matchers message does not exist");
    return;
  }
  const t_atom *values = argv + 1;
  if (x->label_modes[column]) {
    if (code != ENTRY_TEST_MATCH) {
      object_error(&x->ob,
                   "incorrect matcher for label type column (should be equals or ==)  column number %ld",
                   column + 1);
      return;
    }
    if (!out.fits(3 + n)) return;
    out.put(kLabelMatch), out.put(double(n)), out.put(double(column));
    for (long i = 0; i < n; ++i) out.put(entry_label_cell(atom_getsym(&values[i])));
    return;
  }
  const long targets = width ? n - 1 : n;
  if (!out.fits(3 + n)) return;
  out.put(code), out.put(double(targets)), out.put(double(column));
  if (width) out.put(entry_test_factor(code, atom_getfloat(&values[0])));
  for (long i = width ? 1 : 0; i < n; ++i) out.put(atom_getfloat(&values[i]));
}

void corpusquery_matchers(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > kMatcherArguments) argc = kMatcherArguments;
  MatcherWriter out{x->matchers};
  long test = 1;
  while (test < argc) {
    const int code = entry_test_code(&argv[test]);
    if (code == ENTRY_TEST_NONE) {
      object_error(&x->ob, "invalid test / no test specified in unparsed segment of matchers message");
      break;
    }
    long next = test + 1;
    while (next < argc && entry_test_code(&argv[next]) == ENTRY_TEST_NONE) ++next;
    // The values run up to the argument before the next test, which is that test's column.
    const long n = next < argc ? next - test - 2 : argc - test - 1;
    compile_segment(x, out, code, &argv[test], n);
    test = next;
  }
  x->matchers[out.used] = ENTRY_TEST_NONE;
}

// ---- matching ------------------------------------------------------------------------------

struct Instruction {
  int code;
  int column;
  long targets;
  double factor;
  const double *values;
};

long decode_matchers(const double *list, Instruction *out) {
  long n = 0;
  for (long p = 0; list[p] != ENTRY_TEST_NONE;) {
    Instruction &in = out[n++];
    in.code = int(list[p]);
    in.targets = long(list[p + 1]);
    in.column = int(list[p + 2]);
    p += 3;
    in.factor = 1;
    if (entry_test_has_width(in.code)) in.factor = list[p++];
    in.values = &list[p];
    p += in.targets;
  }
  return n;
}

// Whether some target passes. One target, the usual case, is tested without a loop, so the
// filter's loop does not branch on the data.
template <class Pass>
bool any_target(const Instruction &in, Pass pass) {
  if (in.targets == 1) return pass(in.values[0]);
  for (long t = 0; t < in.targets; ++t)
    if (pass(in.values[t])) return true;
  return false;
}

// The smallest term over the targets; a NaN term never replaces it, so it can stay infinite.
template <class Term>
double smallest_term(const Instruction &in, Term term) {
  constexpr double kFar = std::numeric_limits<double>::infinity();
  if (in.targets == 1) {
    const double d = term(in.values[0]);
    return d < kFar ? d : kFar;
  }
  double best = kFar;
  for (long t = 0; t < in.targets; ++t) {
    const double d = term(in.values[t]);
    if (d < best) best = d;
  }
  return best;
}

// One test over the candidates; returns how many pass. A failed test drops an entry, so later
// tests only see the entries still in the running (a dropped entry's sum no longer matters).
long apply_test(const Instruction &in, EntryCandidate *c, long n, const double *cells, long columns) {
  const double f = in.factor;
  auto keep_if = [&](auto pass) {
    return entry_filter(c, n, cells, columns, in.column, [&](double v, double &) {
      return any_target(in, [&](double T) { return pass(T, v); });
    });
  };
  auto add_term = [&](auto term, bool within) {
    return entry_filter(c, n, cells, columns, in.column, [&](double v, double &sum) {
      const double d = smallest_term(in, [&](double T) { return term(T, v); });
      sum += d;
      return !within || d <= 1;
    });
  };
  auto plain = [f](double T, double v) { return entry_scaled_square(f, T - v); };
  auto ratio = [f](double T, double v) { return entry_scaled_square(f, entry_ratio(T, v) - 1); };
  switch (in.code) {
    case kLabelMatch:
      return keep_if([](double T, double v) { return entry_same_label(T, v); });
    case ENTRY_TEST_MATCH:
      return keep_if([](double T, double v) { return T == v; });
    case ENTRY_TEST_LESS:
      return keep_if([](double T, double v) { return v < T; });
    case ENTRY_TEST_GREATER:
      return keep_if([](double T, double v) { return v > T; });
    case ENTRY_TEST_LESSEQ:
      return keep_if([](double T, double v) { return v <= T; });
    case ENTRY_TEST_GREATEREQ:
      return keep_if([](double T, double v) { return v >= T; });
    case ENTRY_TEST_DISTANCE:
    case ENTRY_TEST_SCALE:
    case ENTRY_TEST_WITHIN:
      return add_term(plain, in.code == ENTRY_TEST_WITHIN);
    default:  // the ratio tests
      return add_term(ratio, in.code == ENTRY_TEST_WITHIN_RATIO);
  }
}

// Fills the matched list, in table order, with the entries that pass every test and their
// squared distances; returns how many passed.
long run_matchers(CorpusQuery *x) {
  Instruction program[kMatcherValues / 3 + 1];
  const long tests = decode_matchers(x->matchers, program);
  entry_candidates_all(x->table.candidates, x->table.count);
  long n = x->table.count;
  for (long i = 0; i < tests && n > 0; ++i)
    n = apply_test(program[i], x->table.candidates, n, x->table.cells, x->table.columns);
  return n;
}

// Turns squared sums into distances and puts the `k` nearest of the n matched entries at the
// front, nearest first, in the order that the comb sort of the whole list leaves them: only
// that sort settles the order of equal distances. Where the k + 1 nearest distances all differ,
// every sort gives the same front, so a partial sort is enough (and only the front needs its
// square root); otherwise the list returns to table order and is comb-sorted.
void sort_nearest(EntryCandidate *m, long n, long k) {
  auto to_distances = [m](long from, long to) {
    for (long i = from; i < to; ++i) m[i].distance = std::sqrt(m[i].distance);
  };
  bool all_equal = true;
  for (long i = 1; i < n && all_equal; ++i) all_equal = m[i].distance == m[0].distance;
  if (all_equal) {  // the comb sort exchanges nothing
    to_distances(0, std::min(k, n));
    return;
  }
  // Square roots keep the order of the sums, though two sums may share one root.
  const long front = std::min(k + 1, n);
  std::partial_sort(m, m + front, m + n,
                    [](const EntryCandidate &a, const EntryCandidate &b) { return a.distance < b.distance; });
  to_distances(0, front);
  bool distinct = true;
  for (long i = 1; i < front && distinct; ++i) distinct = m[i].distance != m[i - 1].distance;
  if (distinct) return;
  to_distances(front, n);
  std::sort(m, m + n,
            [](const EntryCandidate &a, const EntryCandidate &b) { return a.position < b.position; });
  comb_sort(
      n, [m](long i, long j) { return m[i].distance < m[j].distance; },
      [m](long i, long j) { std::swap(m[i], m[j]); });
}

void output_matches(CorpusQuery *x, long limit, double ratio, double threshold) {
  const long n = run_matchers(x);
  if (n == 0) return;
  long count;
  if (x->matchers[0] == ENTRY_TEST_NONE) {
    count = n;
  } else {
    count = long(double(n) * ratio);
    if (count > limit)
      count = limit;
    else if (count < 1)
      count = 1;
  }
  if (count > kMaxResults) count = kMaxResults;
  sort_nearest(x->table.candidates, n, count);

  t_atom distances[kMaxResults], identifiers[kMaxResults], positions[kMaxResults];
  long taken = 0;
  for (; taken < count; ++taken) {
    const double d = x->table.candidates[taken].distance;
    if (d > threshold) break;
    const long e = x->table.candidates[taken].position;
    atom_setfloat(&distances[taken], d);
    identifiers[taken] = x->table.identifiers[e];
    atom_setlong(&positions[taken], t_atom_long(e + 1));
  }
  if (taken == 0) return;
  outlet_list(x->outlets[kDistances], nullptr, short(taken), distances);
  if (identifiers[0].a_type == A_SYM)
    outlet_anything(x->outlets[kIdentifiers], identifiers[0].a_w.w_sym, short(taken - 1), identifiers + 1);
  else
    outlet_anything(x->outlets[kIdentifiers], gensym("list"), short(taken), identifiers);
  outlet_list(x->outlets[kIndices], nullptr, short(taken), positions);
}

void corpusquery_match(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  long limit = kMaxResults;
  double ratio = 1, threshold = std::numeric_limits<double>::infinity();
  if (argc >= 1 && argv[0].a_type == A_LONG) {
    limit = atom_getlong(&argv[0]);
    if (argc >= 2) ratio = atom_getfloat(&argv[1]);
  } else if (argc >= 1) {
    ratio = atom_getfloat(&argv[0]);
    if (argc >= 2) limit = atom_getlong(&argv[1]);
  }
  if (argc >= 3) threshold = atom_getfloat(&argv[2]);
  ratio = std::fmin(std::fmax(ratio, 0.0), 1.0);
  if (limit > kMaxResults || limit < 0) limit = kMaxResults;
  output_matches(x, limit, ratio, threshold);
}

void corpusquery_bang(CorpusQuery *x) {
  output_matches(x, kMaxResults, 1, std::numeric_limits<double>::infinity());
}

// ---- lookups -------------------------------------------------------------------------------

void cell_atom(const CorpusQuery *x, long at, t_atom *out) {
  const double v = x->table.cells[at];
  switch (x->types[at]) {
    case A_LONG:
      atom_setlong(out, loom_float_to_long(v));
      break;
    case A_FLOAT:
      atom_setfloat(out, v);
      break;
    case A_SYM:
      atom_setsym(out, entry_cell_label(v));
      break;
    default:
      atom_setfloat(out, 0);
  }
}

// A float identifier keeps its decimal point, so that 1.0 and 1 read differently.
void atom_text(const t_atom &a, char *text, size_t size) {
  switch (a.a_type) {
    case A_LONG:
      std::snprintf(text, size, "%ld", long(a.a_w.w_long));
      break;
    case A_FLOAT: {
      const double f = a.a_w.w_float;
      std::snprintf(text, size, f == std::trunc(f) && std::fabs(f) < 1e15 ? "%.1f" : "%.9g", f);
      break;
    }
    case A_SYM:
      std::snprintf(text, size, "%s", a.a_w.w_sym->s_name);
      break;
    default:
      std::snprintf(text, size, "?");
  }
}

void send_entry(CorpusQuery *x, long e, long argc, const t_atom *argv) {
  if (e < 0 || e >= x->table.count) {
    char text[256];
    atom_text(argv[0], text, sizeof(text));
    object_error(&x->ob, "entry does not exist %s", text);
    return;
  }
  t_atom values[kMaxLookupValues];
  const long row = e * long(x->table.columns);
  long n = 0;
  if (argc < 2) {
    for (; n < x->table.columns && n < kMaxLookupValues; ++n) cell_atom(x, row + n, &values[n]);
  } else {
    for (long i = 1; i < argc && n < kMaxLookupValues; ++i, ++n) {
      const long column = entry_column(&argv[i], x->table.names, x->table.columns, true);
      if (column == ENTRY_IDENTIFIER)
        values[n] = x->table.identifiers[e];
      else
        cell_atom(x, row + (column >= 0 && column < x->table.columns ? column : 0), &values[n]);
    }
  }
  outlet_list(x->outlets[kLookup], nullptr, short(n), values);
}

void corpusquery_lookup(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  send_entry(x, entry_index_find(x->table.index, x->table.identifiers, argv[0]), argc, argv);
}

void corpusquery_index(CorpusQuery *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  send_entry(x, long(atom_getlong(&argv[0])) - 1, argc, argv);
}

void corpusquery_assist(CorpusQuery *, void *, long which, long index, char *text) {
  static const char *const kOutletTexts[kOutletCount] = {"Matched Indices", "Matched Identifiers",
                                                         "Matched Distances", "Data from Lookup"};
  const char *s = "Entries / Names / Matching Instructions / Lookup Instructions";
  if (which == ASSIST_OUTLET) s = index >= 0 && index < kOutletCount ? kOutletTexts[index] : "";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(corpusquery_new), LOOM_METHOD(corpusquery_free),
                         sizeof(CorpusQuery), nullptr, A_DEFLONG, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_clear), "reset", 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_entry), "entry", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_labelmodes), "labelmodes", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_names), "names", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_matchers), "matchers", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_match), "match", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_lookup), "lookup", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_index), "index", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
