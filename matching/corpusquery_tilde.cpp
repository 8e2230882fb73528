// corpusquery~: a table of numeric entries matched at signal rate. Each test takes its target
// from a signal inlet at the sample of a match trigger; the entries that pass are kept (only the
// nearest few under a limit), and each choose trigger outputs the 1-based position of one kept
// entry drawn at random.
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "entry_match.h"
#include "well_random.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "corpusquery~";

constexpr long kMaxMatchers = 256;
constexpr long kMatcherArguments = 255;
constexpr long kMatcherValues = 1024;

// Compiled tests: code, 0-based column, and a factor for the width tests; code 0 ends them.
// "matchers" (a message thread) and the perform routine (the audio thread) never share one:
// the message side compiles into the list it owns and swaps it into the mailbox word; the
// perform routine, between vectors, swaps its own list for the mailbox's when that is newer.
// Each list has one owner at any time, so no list is walked while it is being written.
struct MatcherLists {
  double lists[3][kMatcherValues];
  t_int32 writing;           // owned by the message side
  t_int32 reading;           // owned by the perform routine
  volatile t_int32 mailbox;  // list index, plus kFresh while the perform routine has not taken it
};
constexpr t_int32 kFresh = 4;

struct CorpusQuerySignal {
  t_pxobject ob;
  EntryTable table;  // its candidates: the entries kept by the last match, with their squared sums
  t_int32 matcher_count;
  volatile t_int32 limit;
  double ratio;  // kept as set by "limit"; matching uses the limit alone
  t_int32 kept_count;
  WellState random;
  MatcherLists matchers;
  t_sample *matcher_vectors[kMaxMatchers];
};

void publish_matchers(CorpusQuerySignal *x) {
  MatcherLists &m = x->matchers;
  t_int32 old;
  do old = loom_atomic_load32(&m.mailbox);
  while (loom_atomic_cas32(&m.mailbox, m.writing | kFresh, old) != old);
  m.writing = old & ~kFresh;
}

// Between vectors: takes the newest compiled list, if there is one.
const double *current_matchers(CorpusQuerySignal *x) {
  MatcherLists &m = x->matchers;
  const t_int32 box = loom_atomic_load32(&m.mailbox);
  if ((box & kFresh) && loom_atomic_cas32(&m.mailbox, m.reading, box) == box) m.reading = box & ~kFresh;
  return m.lists[m.reading];
}

void *corpusquery_new(t_atom_long capacity, t_atom_long columns, t_atom_long matchers) {
  auto *x = static_cast<CorpusQuerySignal *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->matcher_count = matchers < 1 ? 1 : matchers;
  // The count fixes the inlets and one signal vector per test; more would not fit the table.
  if (x->matcher_count > kMaxMatchers) {
    object_error(&x->ob.z_ob, "at most %ld matchers - using %ld", kMaxMatchers, kMaxMatchers);
    x->matcher_count = kMaxMatchers;
  }
  if (!entry_table_create(&x->table, kClassName, capacity, columns, nullptr, 0)) {
    object_free(x);
    return nullptr;
  }
  z_dsp_setup(&x->ob, x->matcher_count + 2);
  outlet_new(x, "signal");
  x->ratio = 1;
  x->matchers.reading = 0;
  x->matchers.mailbox = 1;
  x->matchers.writing = 2;  // all three lists start empty (zeroed)
  well_seed(&x->random);
  return x;
}

void corpusquery_free(CorpusQuerySignal *x) {
  z_dsp_free(&x->ob);
  entry_table_free(&x->table);
}

void corpusquery_clear(CorpusQuerySignal *x) { entry_table_clear(&x->table); }

void corpusquery_entry(CorpusQuerySignal *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  bool added;
  const long e = entry_place(&x->table, argv[0], &added);
  if (e < 0) return;  // a full table drops new identifiers without a word
  double *row = &x->table.cells[e * long(x->table.columns)];
  for (long j = 0; j < x->table.columns; ++j) {
    double v = 0;
    if (j + 1 < argc) {
      const t_atom &a = argv[j + 1];
      if (a.a_type == A_LONG || a.a_type == A_FLOAT)
        v = atom_getfloat(&a);
      else if (a.a_type == A_SYM)
        object_error(&x->ob.z_ob, "incorrect type in entry - column number %ld", j + 1);
    }
    entry_set_shared_cell(&row[j], v);
  }
  if (added) loom_atomic_store32(&x->table.count, t_int32(e + 1));
}

void corpusquery_names(CorpusQuerySignal *x, t_symbol *, long argc, t_atom *argv) {
  entry_set_names(&x->table, argc, argv);
}

void corpusquery_matchers(CorpusQuerySignal *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > kMatcherArguments) argc = kMatcherArguments;
  double *list = x->matchers.lists[x->matchers.writing];
  long stored = 0, used = 0, at = 0;
  bool short_of_width = false;
  while (stored < x->matcher_count && argc - at >= 2) {
    const t_atom *which = &argv[at];
    const int code = entry_test_code(&argv[at + 1]);
    at += 2;
    if (code == ENTRY_TEST_NONE) {
      object_error(&x->ob.z_ob, "incorrect test type");
      break;
    }
    const long column = entry_column(which, x->table.names, x->table.columns, false);
    if (column < 0 || column >= x->table.columns) {
      object_error(&x->ob.z_ob, "specified column in matchers message does not exist (test number %ld)",
                   stored + 1);
      continue;
    }
    const bool width = entry_test_has_width(code);
    if (width && at >= argc) {
      short_of_width = true;
      break;
    }
    list[used++] = code;
    list[used++] = double(column);
    if (width) list[used++] = entry_test_factor(code, atom_getfloat(&argv[at++]));
    ++stored;
  }
  // A width test without its width is reported too: it is a final matcher that could not be
  // specified, though no argument is left over.
  if (at < argc || short_of_width) {
    if (stored == x->matcher_count)
      object_error(&x->ob.z_ob, "too many arguments to matchers message for number of specified tests");
    else
      object_error(&x->ob.z_ob,
                   "not enough arguments to matchers message to correctly specify final matcher");
  }
  list[used] = ENTRY_TEST_NONE;
  publish_matchers(x);
}

void corpusquery_limit(CorpusQuerySignal *x, t_symbol *, long argc, t_atom *argv) {
  const long n = argc >= 1 ? atom_getlong(&argv[0]) : 0;
  const double ratio = argc >= 2 ? atom_getfloat(&argv[1]) : 1;
  loom_atomic_store32(&x->limit, t_int32(n >= 1 ? n : 0));
  x->ratio = ratio > 0 && ratio <= 1 ? ratio : 1;
}

// ---- matching at a sample ------------------------------------------------------------------

// A NaN term counts as infinitely far: it fails the within tests and sorts last.
inline double finite_or_far(double term) {
  return std::isnan(term) ? std::numeric_limits<double>::infinity() : term;
}

void run_match(CorpusQuerySignal *x, const double *list, long s) {
  const long count = loom_atomic_load32(&x->table.count);
  EntryCandidate *kept = x->table.candidates;
  entry_candidates_all(kept, count);
  long n = count;
  long tests = 0;
  for (long p = 0; list[p] != ENTRY_TEST_NONE && tests < x->matcher_count; ++tests) {
    const int code = int(list[p]);
    const long column = long(list[p + 1]);
    const double f = entry_test_has_width(code) ? list[p + 2] : 1;
    p += entry_test_has_width(code) ? 3 : 2;
    const double t = x->matcher_vectors[tests][s];
    auto keep_if = [&](auto pass) {
      return entry_filter<true>(kept, n, x->table.cells, x->table.columns, column,
                                [&](double v, double &) { return pass(v); });
    };
    // Adds the term to each candidate's sum; with `within`, keeps only those whose term is below 1.
    auto add_term = [&](auto term, bool within) {
      return entry_filter<true>(kept, n, x->table.cells, x->table.columns, column,
                                [&](double v, double &sum) {
                                  const double d = finite_or_far(term(v));
                                  sum += d;
                                  return !within || d < 1;
                                });
    };
    switch (code) {
      case ENTRY_TEST_MATCH:
        n = keep_if([t](double v) { return v == t; });
        break;
      case ENTRY_TEST_LESS:
        n = keep_if([t](double v) { return v < t; });
        break;
      case ENTRY_TEST_GREATER:
        n = keep_if([t](double v) { return v > t; });
        break;
      case ENTRY_TEST_LESSEQ:
        n = keep_if([t](double v) { return v <= t; });
        break;
      case ENTRY_TEST_GREATEREQ:
        n = keep_if([t](double v) { return v >= t; });
        break;
      case ENTRY_TEST_DISTANCE:
      case ENTRY_TEST_SCALE:
      case ENTRY_TEST_WITHIN:
        n = add_term([t, f](double v) { return entry_scaled_square(f, t - v); }, code == ENTRY_TEST_WITHIN);
        break;
      default:  // the ratio tests
        n = add_term([t, f](double v) { return entry_scaled_square(f, entry_ratio(t, v) - 1); },
                     code == ENTRY_TEST_WITHIN_RATIO);
    }
  }
  const long limit = loom_atomic_load32(&x->limit);
  if (limit > 0 && tests > 0 && n > limit) {
    // The nearest `limit` to the front, nearest first; among equal sums the earliest wins.
    for (long i = 0; i < limit; ++i) {
      long best = i;
      double nearest = kept[i].distance;
      for (long j = i + 1; j < n; ++j) {
        const double d = kept[j].distance;
        if (d < nearest) nearest = d, best = j;
      }
      std::swap(kept[i], kept[best]);
    }
    n = limit;
  }
  x->kept_count = t_int32(n);
}

// Words: choose triggers, match triggers, output, vector size, object.
t_int *corpusquery_perform(t_int *w) {
  const t_sample *choose = reinterpret_cast<const t_sample *>(w[1]);
  const t_sample *match = reinterpret_cast<const t_sample *>(w[2]);
  t_sample *out = reinterpret_cast<t_sample *>(w[3]);
  const long n = long(w[4]);
  auto *x = reinterpret_cast<CorpusQuerySignal *>(w[5]);
  const double *list = current_matchers(x);
  for (long s = 0; s < n; ++s) {
    if (match[s] != 0) run_match(x, list, s);
    // Every inlet's sample s is read before out[s] is written: the output may share an inlet's memory.
    out[s] =
        choose[s] != 0 && x->kept_count > 0
            ? t_sample(x->table.candidates[well_bounded(&x->random, uint32_t(x->kept_count - 1))].position +
                       1)
            : 0;
  }
  return w + 6;
}

void corpusquery_dsp(CorpusQuerySignal *x, t_signal **sp, short *) {
  const long m = x->matcher_count;
  for (long k = 0; k < m; ++k) x->matcher_vectors[k] = sp[2 + k]->s_vec;
  dsp_add(corpusquery_perform, 5, sp[0]->s_vec, sp[1]->s_vec, sp[m + 2]->s_vec,
          static_cast<t_int>(sp[0]->s_n), x);
}

void corpusquery_assist(CorpusQuerySignal *, void *, long which, long index, char *text) {
  if (which == ASSIST_OUTLET)
    std::snprintf(text, ASSIST_STRING_MAX, "Matched Indices");
  else if (index == 0)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Choose Triggers / Matching Parameters");
  else if (index == 1)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Match Triggers");
  else
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Matcher Value %ld", index - 1);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(corpusquery_new), LOOM_METHOD(corpusquery_free),
                         sizeof(CorpusQuerySignal), nullptr, A_DEFLONG, A_DEFLONG, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_clear), "reset", 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_entry), "entry", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_names), "names", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_matchers), "matchers", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_limit), "limit", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(corpusquery_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
